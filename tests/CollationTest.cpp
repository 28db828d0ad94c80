#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Collator.h"
#include "platform/LocaleEnvironment.h"

namespace lorvane {
namespace {

using Env = std::map<std::string, std::string>;

TGetEnv From(const Env& env) {
  return [&env](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  };
}

TEST(LocaleEnvironment, CollationLocaleComesFromTheFirstSetVariable) {
  const struct {
    Env Variables;
    std::string Expected;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
      {{{"LANG", "de_DE@euro"}}, "de_DE"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_COLLATE", "zh_CN.GBK"}}, "zh_CN"},
      {{{"LC_COLLATE", "zh_CN.GBK"}, {"LC_ALL", "sv_SE.UTF-8"}}, "sv_SE"},
      {{{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}, "fr_FR"},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LC_CTYPE", "zh_CN.UTF-8"}}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CollationLocaleName(From(c.Variables)), c.Expected);
  }
}

TEST(LocaleEnvironment, CharacterLocaleComesFromTheFirstSetVariable) {
  const struct {
    Env Variables;
    std::string Expected;
  } cases[] = {
      {{}, ""},
      {{{"LANG", "ja_JP.UTF-8"}}, "ja_JP"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "zh_TW.Big5"}}, "zh_TW"},
      {{{"LC_CTYPE", "zh_TW.Big5"}, {"LC_ALL", "ko_KR.EUC-KR"}}, "ko_KR"},
      {{{"LC_COLLATE", "zh_CN.GBK"}}, ""},
      {{{"LANG", "C.UTF-8"}}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterLocaleName(From(c.Variables)), c.Expected);
  }
}

TEST(LocaleEnvironment, CodePageComesFromTheFirstSetVariable) {
  const struct {
    Env Variables;
    std::string Expected;
  } cases[] = {
      {{}, "UTF-8"},
      {{{"LANG", "zh_CN.GBK"}}, "GBK"},
      {{{"LANG", "zh_CN.GB18030@stroke"}}, "GB18030"},
      {{{"LANG", "zh_CN.GBK"}, {"LC_CTYPE", "zh_CN.UTF-8"}}, "UTF-8"},
      {{{"LC_CTYPE", "zh_CN.GBK"}, {"LC_ALL", "en_US.ISO-8859-1"}}, "ISO-8859-1"},
      {{{"LANG", "en_US"}}, "UTF-8"},
      {{{"LANG", "C"}}, "UTF-8"},
      {{{"LANG", "POSIX"}}, "UTF-8"},
      {{{"LC_COLLATE", "zh_CN.GBK"}}, "UTF-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageName(From(c.Variables)), c.Expected);
  }
}

TEST(CodePage, DecodesTheNamedCharacterSet) {
  std::u16string text;
  TCodePage("GBK").Decode("\xd5\xc5\xc8\xfd;1", text);
  EXPECT_EQ(text, u"张三;1");
  TCodePage("UTF-8").Decode("\xe6\x9d\x8e\xff", text);
  EXPECT_EQ(text, u"李\uFFFD") << "ill-formed bytes become U+FFFD";
  EXPECT_EQ(TCodePage("no-such-charset").Name(), "UTF-8");
}

TEST(CodePage, TellsWhichCharactersTakeOneByte) {
  EXPECT_EQ(TCodePage("UTF-8").SingleByte(u';'), ';');
  EXPECT_EQ(TCodePage("UTF-8").SingleByte(u'é'), std::nullopt);
  EXPECT_EQ(TCodePage("ISO-8859-1").SingleByte(u'é'), '\xe9');
  EXPECT_EQ(TCodePage("GBK").SingleByte(u'；'), std::nullopt);
  EXPECT_EQ(TCodePage("GBK").SingleByte(u'|'), '|');
  // GBK writes € as the one byte 80, which is also the second byte of
  // other characters: no separator.
  EXPECT_EQ(TCodePage("GBK").SingleByte(u'€'), std::nullopt);
  EXPECT_EQ(TCodePage("windows-1252").SingleByte(u'€'), '\x80');
}

TEST(CodePage, CopiesWorkOnThreadsOfTheirOwn) {
  // A converter keeps state between calls (here the shifts in and out of
  // the two-byte set): copies that shared one would garble each other's
  // texts.
  const TCodePage shifting("ISO-2022-JP");
  std::string text;
  std::u16string expected;
  for (int i = 0; i < 64; ++i) {
    text += "\x1b$BF|K\\\x1b(B;ab,\x1b$BK\\F|\x1b(B\n";
    expected += u"日本;ab,本日\n";
  }
  std::vector<std::thread> threads;
  std::vector<int> wrong(2, 0);
  for (int& count : wrong) {
    threads.emplace_back([copy = shifting, &text, &expected, &count] {
      std::u16string decoded;
      for (int i = 0; i < 2000; ++i) {
        copy.Decode(text, decoded);
        if (decoded != expected) ++count;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(2, 0));
}

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(Collator, OrdersByTheLocale) {
  const struct {
    std::string Locale;
    std::string CodePage;
    std::string Left;
    std::string Right;
    int Expected;
  } cases[] = {
      {"", "UTF-8", "a", "A", -1},
      {"", "UTF-8", "A", "b", -1},
      {"", "UTF-8", "abc", "abc", 0},
      {"", "UTF-8", "", "a", -1},
      {"", "UTF-8", "2", "10", 1},
      {"en_US", "UTF-8", "résumé", "resume", 1},
      {"en_US", "UTF-8", "resume", "Resume", -1},
      {"zh_CN", "UTF-8", "李", "张", -1},  // li before zhang, though its UTF-8 bytes are larger
      {"zh_CN", "UTF-8", "北京", "上海", -1},
      {"zh_CN", "GBK", "\xc0\xee", "\xd5\xc5", -1},  // 李, 张 in GBK
      {"no_SUCH", "UTF-8", "a", "A", -1},
  };
  for (const auto& c : cases) {
    const TCollator collator(c.Locale, TCodePage(c.CodePage));
    EXPECT_EQ(Sign(collator.Compare(c.Left, c.Right)), c.Expected) << c.Locale << ": " << c.Left << " vs " << c.Right;

    std::vector<std::uint8_t> left, right;
    collator.AppendSortKey(c.Left, left);
    collator.AppendSortKey(c.Right, right);
    EXPECT_EQ(Sign(left < right ? -1 : left == right ? 0 : 1), c.Expected) << "sort keys agree with Compare";
  }
}

// Enough texts for the keys to be made on several threads: the same keys,
// in the same order, as one at a time; none for a text past the key limit.
TEST(Collator, KeysOfManyTextsAreTheKeysOfEachText) {
  const struct {
    std::string Locale;
    std::string CodePage;
    std::vector<std::string> Syllables;
    TCollationLimits Limits;
  } cases[] = {
      {"zh_CN", "UTF-8", {"a", "B", "张", "李", "é", "1", "", "zhong", "Ørjan"}, {}},
      {"zh_CN", "GBK", {"a", "B", "\xc0\xee", "\xd5\xc5", "1", "", "zhong"}, {}},
      {"zh_CN", "UTF-8", {"a", "B", "张", "李", "é", "1", "", "zhong", "Ørjan"}, {6}},
  };
  for (const auto& c : cases) {
    const TCollator collator(c.Locale, TCodePage(c.CodePage), c.Limits);
    std::vector<std::string> owned;
    for (std::size_t n = 0; owned.size() < 50000; ++n) {
      std::string text;
      for (std::size_t rest = n; rest > 0; rest /= c.Syllables.size()) text += c.Syllables[rest % c.Syllables.size()];
      owned.push_back(text);
    }
    const std::vector<std::string_view> texts(owned.begin(), owned.end());

    std::vector<std::uint8_t> keys;
    std::vector<std::size_t> ends;
    collator.AppendSortKeys(texts, keys, ends);

    std::vector<std::uint8_t> expected;
    std::vector<std::size_t> expectedEnds;
    for (const std::string_view text : texts) {
      collator.AppendSortKey(text, expected);
      expectedEnds.push_back(expected.size());
    }
    EXPECT_TRUE(keys == expected) << c.CodePage << " " << c.Limits.MaxKeyedBytes;
    EXPECT_TRUE(ends == expectedEnds) << c.CodePage << " " << c.Limits.MaxKeyedBytes;
  }
}

// Limits of a few bytes stand in for ICU's 32-bit ones, so the edges are
// reached with short texts.
TEST(Collator, TextsPastTheKeyLimitAreComparedAndPastTheTextLimitRefused) {
  const struct {
    std::string Name;
    std::string CodePage;
    std::string Text;
    bool Keyed;
    bool Comparable;
  } cases[] = {
      {"empty", "UTF-8", "", true, true},
      {"at the key limit", "UTF-8", "abcdef", true, true},
      {"two characters at the key limit", "UTF-8", "张李", true, true},
      {"one byte past the key limit", "UTF-8", "abcdefg", false, true},
      {"at the text limit", "UTF-8", "张李王", false, true},
      {"one byte past the text limit", "UTF-8", "abcdefghij", false, false},
      {"GBK at the key limit", "GBK", "\xc0\xee\xd5\xc5zz", true, true},
      {"GBK one byte past the text limit", "GBK", "\xc0\xee\xd5\xc5\xc0\xee\xd5\xc5zz", false, false},
  };
  for (const auto& c : cases) {
    const TCollator collator("zh_CN", TCodePage(c.CodePage), TCollationLimits{6, 9});
    std::vector<std::uint8_t> keys{1, 2, 3};
    const std::size_t length = collator.AppendSortKey(c.Text, keys);
    if (c.Keyed) {
      EXPECT_GT(length, 0u) << c.Name << ": a key is never empty";
      EXPECT_EQ(keys.size(), 3 + length) << c.Name;
    } else {
      EXPECT_EQ(length, 0u) << c.Name;
      EXPECT_EQ(keys, (std::vector<std::uint8_t>{1, 2, 3})) << c.Name << ": nothing is appended";
    }
    if (c.Comparable) {
      EXPECT_EQ(collator.Compare(c.Text, c.Text), 0) << c.Name;
      EXPECT_NE(collator.Compare(c.Text, "a"), 0) << c.Name;
    } else {
      EXPECT_THROW(collator.Compare(c.Text, "a"), TTextTooLong) << c.Name;
      EXPECT_THROW(collator.Compare("a", c.Text), TTextTooLong) << c.Name;
    }
  }
}

TEST(Collator, WithDigitsByValueComparesRunsOfDigitsAsNumbers) {
  const struct {
    std::string Locale;
    std::string Left;
    std::string Right;
    int Expected;
  } cases[] = {
      {"", "file9", "file10", -1},
      {"", "file010", "file10", 0},
      {"", "a2b", "a10a", -1},
      {"", "file9", "File9", -1},  // still case-sensitive
      {"zh_CN", "第2章", "第10章", -1},
      {"zh_CN", "李2", "张1", -1},  // letters still decide first
      {"en_US", "v1.10", "v1.9", 1},
  };
  for (const auto& c : cases) {
    const TCollator text(c.Locale, TCodePage("UTF-8"));
    const TCollator natural = text.WithDigitsByValue();
    EXPECT_EQ(Sign(natural.Compare(c.Left, c.Right)), c.Expected) << c.Locale << ": " << c.Left << " vs " << c.Right;

    std::vector<std::uint8_t> left, right;
    natural.AppendSortKey(c.Left, left);
    natural.AppendSortKey(c.Right, right);
    EXPECT_EQ(Sign(left < right ? -1 : left == right ? 0 : 1), c.Expected) << "sort keys agree with Compare";
  }
  // The copy leaves the collator it came from as it was.
  const TCollator root("", TCodePage("UTF-8"));
  const TCollator natural = root.WithDigitsByValue();
  EXPECT_EQ(Sign(root.Compare("file9", "file10")), 1);
  EXPECT_EQ(Sign(natural.Compare("file9", "file10")), -1);
}

}  // namespace
}  // namespace lorvane
