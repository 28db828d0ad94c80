/*
 * Checks how a locale and a character set are picked from environment variables, how bytes are
 * decoded, and how texts are ordered through ICU. Most tests walk a table of named cases and print
 * the name on failure, so a new case is one more row. The environment tests replace the process
 * environment with a map, and their results do not depend on the machine's settings. The ordering
 * tests hold direct comparison and sort keys to the same answer, for single texts, large batches
 * and texts around the length limits. The last test compares two forms of one stroke order
 * character by character.
 */
#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "collation/Collator.h"
#include "collation/NationalStrokeOrder.h"
#include "encoding/CodePage.h"
#include "encoding/LocaleEnvironment.h"

namespace lorvane {
namespace {

using Env = std::map<std::string, std::string>;

// The lambda holds a reference to the map and hands out pointers into its strings, so the map must
// outlive the lambda and stay unchanged while a result is in use. An absent name gives nullptr and
// a variable set to nothing gives "", which keeps the two apart for the code under test.
TGetEnv From(const Env& env) {
  return [&env](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  };
}

// The order of precedence is LC_ALL, LC_COLLATE, LANG, and the first one that is not empty settles
// the answer. LC_ALL=C with LANG=fr_FR.UTF-8 therefore gives the root, written as "", and does not
// go on to fr_FR. What follows the dot or the @ is cut off: zh_CN.GBK becomes zh_CN.
TEST(LocaleEnvironment, CollationLocaleComesFromTheFirstSetVariable) {
  const struct {
    std::string Name;
    Env Variables;
    std::string Expected;
  } cases[] = {
      {.Name = "nothing set", .Variables = {}, .Expected = ""},
      {.Name = "LANG", .Variables = {{"LANG", "zh_CN.UTF-8"}}, .Expected = "zh_CN"},
      {.Name = "modifier dropped", .Variables = {{"LANG", "de_DE@euro"}}, .Expected = "de_DE"},
      {.Name = "LC_COLLATE over LANG",
       .Variables = {{"LANG", "en_US.UTF-8"}, {"LC_COLLATE", "zh_CN.GBK"}},
       .Expected = "zh_CN"},
      {.Name = "LC_ALL over LC_COLLATE",
       .Variables = {{"LC_COLLATE", "zh_CN.GBK"}, {"LC_ALL", "sv_SE.UTF-8"}},
       .Expected = "sv_SE"},
      {.Name = "empty LC_ALL passed over", .Variables = {{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}, .Expected = "fr_FR"},
      {.Name = "C is the root", .Variables = {{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, .Expected = ""},
      {.Name = "POSIX is the root", .Variables = {{"LANG", "POSIX"}}, .Expected = ""},
      {.Name = "C.UTF-8 is the root", .Variables = {{"LANG", "C.UTF-8"}}, .Expected = ""},
      {.Name = "LC_CTYPE not read", .Variables = {{"LC_CTYPE", "zh_CN.UTF-8"}}, .Expected = ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CollationLocaleName(From(c.Variables)), c.Expected) << c.Name;
  }
}

// The same search as for collation but with LC_CTYPE in the middle place, so the locale for
// characters and the one for ordering can differ within one environment.
TEST(LocaleEnvironment, CharacterLocaleComesFromTheFirstSetVariable) {
  const struct {
    std::string Name;
    Env Variables;
    std::string Expected;
  } cases[] = {
      {.Name = "nothing set", .Variables = {}, .Expected = ""},
      {.Name = "LANG", .Variables = {{"LANG", "ja_JP.UTF-8"}}, .Expected = "ja_JP"},
      {.Name = "LC_CTYPE over LANG",
       .Variables = {{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "zh_TW.Big5"}},
       .Expected = "zh_TW"},
      {.Name = "LC_ALL over LC_CTYPE",
       .Variables = {{"LC_CTYPE", "zh_TW.Big5"}, {"LC_ALL", "ko_KR.EUC-KR"}},
       .Expected = "ko_KR"},
      {.Name = "LC_COLLATE not read", .Variables = {{"LC_COLLATE", "zh_CN.GBK"}}, .Expected = ""},
      {.Name = "C.UTF-8 is the root", .Variables = {{"LANG", "C.UTF-8"}}, .Expected = ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterLocaleName(From(c.Variables)), c.Expected) << c.Name;
  }
}

// The code page is the part between the dot and any @ modifier: zh_CN.GB18030@stroke gives
// GB18030. A deciding variable without that part, such as en_US or C, gives UTF-8, as does an
// environment with nothing set.
TEST(LocaleEnvironment, CodePageComesFromTheFirstSetVariable) {
  const struct {
    std::string Name;
    Env Variables;
    std::string Expected;
  } cases[] = {
      {.Name = "nothing set", .Variables = {}, .Expected = "UTF-8"},
      {.Name = "LANG", .Variables = {{"LANG", "zh_CN.GBK"}}, .Expected = "GBK"},
      {.Name = "modifier dropped", .Variables = {{"LANG", "zh_CN.GB18030@stroke"}}, .Expected = "GB18030"},
      {.Name = "LC_CTYPE over LANG",
       .Variables = {{"LANG", "zh_CN.GBK"}, {"LC_CTYPE", "zh_CN.UTF-8"}},
       .Expected = "UTF-8"},
      {.Name = "LC_ALL over LC_CTYPE",
       .Variables = {{"LC_CTYPE", "zh_CN.GBK"}, {"LC_ALL", "en_US.ISO-8859-1"}},
       .Expected = "ISO-8859-1"},
      {.Name = "no code page named", .Variables = {{"LANG", "en_US"}}, .Expected = "UTF-8"},
      {.Name = "C is UTF-8", .Variables = {{"LANG", "C"}}, .Expected = "UTF-8"},
      {.Name = "POSIX is UTF-8", .Variables = {{"LANG", "POSIX"}}, .Expected = "UTF-8"},
      {.Name = "LC_COLLATE not read", .Variables = {{"LC_COLLATE", "zh_CN.GBK"}}, .Expected = "UTF-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageName(From(c.Variables)), c.Expected) << c.Name;
  }
}

TEST(CodePage, DecodesTheNamedCharacterSet) {
  std::u16string text;
  // In GBK the pairs d5 c5 and c8 fd are the two Chinese characters, while ; and 1 stay one byte
  // each. The semicolon also ends the hex escape before it; a hex digit in that place would be
  // read as part of the escape.
  TCodePage("GBK").Decode("\xd5\xc5\xc8\xfd;1", text);
  EXPECT_EQ(text, u"张三;1");
  // The same string is passed again on purpose: the result must hold this text alone, so Decode
  // replaces what was there and does not append.
  TCodePage("UTF-8").Decode("\xe6\x9d\x8e\xff", text);
  EXPECT_EQ(text, u"李\uFFFD") << "ill-formed bytes become U+FFFD";
}

// A name ICU does not know is never read as some other code page.
TEST(CodePage, RefusesANameIcuDoesNotKnow) { EXPECT_THROW(TCodePage("no-such-charset"), std::invalid_argument); }

// An empty optional means the character cannot stand as one unambiguous byte. In UTF-8 é takes two
// bytes and gives none, while in ISO-8859-1 it is the byte e9.
TEST(CodePage, TellsWhichCharactersTakeOneByte) {
  EXPECT_EQ(TCodePage("UTF-8").SingleByte(u';'), ';');
  EXPECT_EQ(TCodePage("UTF-8").SingleByte(u'é'), std::nullopt);
  EXPECT_EQ(TCodePage("ISO-8859-1").SingleByte(u'é'), '\xe9');
  EXPECT_EQ(TCodePage("GBK").SingleByte(u'；'), std::nullopt);
  EXPECT_EQ(TCodePage("GBK").SingleByte(u'|'), '|');
  // GBK writes € as the one byte 80, which is also the second byte of
  // other characters: no separator.
  EXPECT_EQ(TCodePage("GBK").SingleByte(u'€'), std::nullopt);
  // Every character of windows-1252 is a single byte, so 80 cannot be part of another one and is
  // accepted here, unlike in GBK.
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
  // One counter per thread. The vector keeps its size while the threads run, so the references to
  // its elements stay valid and no two threads write the same one.
  std::vector<int> wrong(2, 0);
  for (int& count : wrong) {
    // The copy is made in the capture, on the main thread, so each thread decodes with an object
    // of its own. The text and the expected result are shared by reference and are just read.
    threads.emplace_back([copy = shifting, &text, &expected, &count] {
      std::u16string decoded;
      for (int i = 0; i < 2000; ++i) {
        copy.Decode(text, decoded);
        if (decoded != expected) ++count;
      }
    });
  }
  // The joins must come before the counters are read, and before the strings the threads refer to
  // go out of scope.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(2, 0));
}

// Reduces a comparison result to -1, 0 or 1, since the tests rely on its sign and not its size: 7
// gives 1 - 0 = 1 and -3 gives 0 - 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

// Each row is checked twice, by Compare and by the byte order of the two sort keys, because
// callers may sort by either and must get the same order.
TEST(Collator, OrdersByTheLocale) {
  const struct {
    std::string Name;
    std::string Locale;
    std::string CodePage;
    std::string Left;
    std::string Right;
    int Expected;
  } cases[] = {
      {.Name = "root: lower case first", .Locale = "", .CodePage = "UTF-8", .Left = "a", .Right = "A", .Expected = -1},
      {.Name = "root: letters before case",
       .Locale = "",
       .CodePage = "UTF-8",
       .Left = "A",
       .Right = "b",
       .Expected = -1},
      {.Name = "root: equal texts", .Locale = "", .CodePage = "UTF-8", .Left = "abc", .Right = "abc", .Expected = 0},
      {.Name = "root: empty first", .Locale = "", .CodePage = "UTF-8", .Left = "", .Right = "a", .Expected = -1},
      {.Name = "root: digits as text", .Locale = "", .CodePage = "UTF-8", .Left = "2", .Right = "10", .Expected = 1},
      {.Name = "en_US: accents after",
       .Locale = "en_US",
       .CodePage = "UTF-8",
       .Left = "résumé",
       .Right = "resume",
       .Expected = 1},
      {.Name = "en_US: lower case first",
       .Locale = "en_US",
       .CodePage = "UTF-8",
       .Left = "resume",
       .Right = "Resume",
       .Expected = -1},
      // li before zhang, though its UTF-8 bytes are larger
      {.Name = "zh_CN: pinyin, not bytes",
       .Locale = "zh_CN",
       .CodePage = "UTF-8",
       .Left = "李",
       .Right = "张",
       .Expected = -1},
      {.Name = "zh_CN: two syllables",
       .Locale = "zh_CN",
       .CodePage = "UTF-8",
       .Left = "北京",
       .Right = "上海",
       .Expected = -1},
      // 李, 张 in GBK
      {.Name = "zh_CN in GBK",
       .Locale = "zh_CN",
       .CodePage = "GBK",
       .Left = "\xc0\xee",
       .Right = "\xd5\xc5",
       .Expected = -1},
      {.Name = "unknown locale falls back to the root",
       .Locale = "no_SUCH",
       .CodePage = "UTF-8",
       .Left = "a",
       .Right = "A",
       .Expected = -1},
  };
  for (const auto& c : cases) {
    const TCollator collator(c.Locale, TCodePage(c.CodePage));
    EXPECT_EQ(Sign(collator.Compare(c.Left, c.Right)), c.Expected) << c.Name << ": " << c.Left << " vs " << c.Right;

    // Keys are appended, so each side needs an empty vector of its own. The bytes are unsigned,
    // which makes the vector comparison rank 0x80 and above after the smaller values, as sort keys
    // require.
    std::vector<std::uint8_t> left, right;
    collator.AppendSortKey(c.Left, left);
    collator.AppendSortKey(c.Right, right);
    EXPECT_EQ(Sign(left < right    ? -1
                   : left == right ? 0
                                   : 1),
              c.Expected)
        << c.Name << ": sort keys agree with Compare";
  }
}

// Enough texts for the keys to be made on several threads: the same keys,
// in the same order, as one at a time; none for a text past the key limit.
TEST(Collator, KeysOfManyTextsAreTheKeysOfEachText) {
  const struct {
    std::string Name;
    std::string Locale;
    std::string CodePage;
    std::vector<std::string> Syllables;
    // Empty braces keep the default limits; {6} sets the key limit to six bytes and leaves the
    // text limit at its default.
    TCollationLimits Limits;
  } cases[] = {
      {.Name = "UTF-8",
       .Locale = "zh_CN",
       .CodePage = "UTF-8",
       .Syllables = {"a", "B", "张", "李", "é", "1", "", "zhong", "Ørjan"},
       .Limits = {}},
      {.Name = "GBK",
       .Locale = "zh_CN",
       .CodePage = "GBK",
       .Syllables = {"a", "B", "\xc0\xee", "\xd5\xc5", "1", "", "zhong"},
       .Limits = {}},
      {.Name = "UTF-8 with a key limit",
       .Locale = "zh_CN",
       .CodePage = "UTF-8",
       .Syllables = {"a", "B", "张", "李", "é", "1", "", "zhong", "Ørjan"},
       .Limits = {6}},
  };
  for (const auto& c : cases) {
    const TCollator collator(c.Locale, TCodePage(c.CodePage), c.Limits);
    std::vector<std::string> owned;
    // Writes n in the base of the syllable count, lowest digit first, with a syllable for each
    // digit. With nine syllables, n = 9 has the digits 0 and 1 and gives "aB". Zero gives the
    // empty text, and because one syllable is empty, some texts occur more than once.
    for (std::size_t n = 0; owned.size() < 50000; ++n) {
      std::string text;
      for (std::size_t rest = n; rest > 0; rest /= c.Syllables.size()) text += c.Syllables[rest % c.Syllables.size()];
      owned.push_back(text);
    }
    // The views are taken after the last push_back, since growth of the vector moves the strings
    // and would leave earlier views dangling.
    const std::vector<std::string_view> texts(owned.begin(), owned.end());

    TLargeVector<std::uint8_t> keys;
    // Holds the offset just past each key, so key i runs from ends[i - 1], or 0 for the first, up
    // to ends[i].
    TLargeVector<std::size_t> ends;
    collator.AppendSortKeys(texts, keys, ends);

    std::vector<std::uint8_t> expected;
    std::vector<std::size_t> expectedEnds;
    for (const std::string_view text : texts) {
      collator.AppendSortKey(text, expected);
      // Recorded even when nothing was appended. A text past the key limit then repeats the
      // previous end, and later keys keep the index of their text.
      expectedEnds.push_back(expected.size());
    }
    EXPECT_TRUE(std::ranges::equal(keys, expected)) << c.Name;
    EXPECT_TRUE(std::ranges::equal(ends, expectedEnds)) << c.Name;
  }
}

// Limits of a few bytes stand in for ICU's 32-bit ones, so the edges are
// reached with short texts.
TEST(Collator, TextsPastTheKeyLimitAreComparedAndPastTheTextLimitRefused) {
  const struct {
    std::string Name;
    std::string CodePage;
    std::string Text;
    // Keyed says whether a sort key is made, Comparable whether Compare accepts the text. Between
    // the two limits a text has no key but can still be compared.
    bool Keyed;
    bool Comparable;
  } cases[] = {
      {.Name = "empty", .CodePage = "UTF-8", .Text = "", .Keyed = true, .Comparable = true},
      {.Name = "at the key limit", .CodePage = "UTF-8", .Text = "abcdef", .Keyed = true, .Comparable = true},
      {.Name = "two characters at the key limit",
       .CodePage = "UTF-8",
       .Text = "张李",
       .Keyed = true,
       .Comparable = true},
      {.Name = "one byte past the key limit",
       .CodePage = "UTF-8",
       .Text = "abcdefg",
       .Keyed = false,
       .Comparable = true},
      {.Name = "at the text limit", .CodePage = "UTF-8", .Text = "张李王", .Keyed = false, .Comparable = true},
      {.Name = "one byte past the text limit",
       .CodePage = "UTF-8",
       .Text = "abcdefghij",
       .Keyed = false,
       .Comparable = false},
      {.Name = "GBK at the key limit",
       .CodePage = "GBK",
       .Text = "\xc0\xee\xd5\xc5zz",
       .Keyed = true,
       .Comparable = true},
      {.Name = "GBK one byte past the text limit",
       .CodePage = "GBK",
       .Text = "\xc0\xee\xd5\xc5\xc0\xee\xd5\xc5zz",
       .Keyed = false,
       .Comparable = false},
  };
  for (const auto& c : cases) {
    // Six bytes for keys and nine for comparison, counted in the text's own code page: 张李 is six
    // bytes in UTF-8 and gets a key, 张李王 is nine and can just be compared, and ten bytes are
    // refused.
    const TCollator collator("zh_CN", TCodePage(c.CodePage), TCollationLimits{6, 9});
    // The three bytes already present show that a key goes after existing content, and that a
    // refused text leaves that content untouched.
    std::vector<std::uint8_t> keys{1, 2, 3};
    const std::size_t length = collator.AppendSortKey(c.Text, keys);
    if (c.Keyed) {
      // Zero can serve as the sign for "no key" because even the empty text has a key of some
      // length.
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
      // The long text is tried on both sides, as a check of the left argument alone would pass the
      // first of these lines.
      EXPECT_THROW(collator.Compare(c.Text, "a"), TTextTooLong) << c.Name;
      EXPECT_THROW(collator.Compare("a", c.Text), TTextTooLong) << c.Name;
    }
  }
}

// A run of digits counts as one number at its place in the text: a2b comes before a10a because 2 <
// 10 decides before b and a are reached. Leading zeros carry no weight, so file010 and file10 are
// equal and their keys are identical.
TEST(Collator, WithDigitsByValueComparesRunsOfDigitsAsNumbers) {
  const struct {
    std::string Name;
    std::string Locale;
    std::string Left;
    std::string Right;
    int Expected;
  } cases[] = {
      {.Name = "root: 9 before 10", .Locale = "", .Left = "file9", .Right = "file10", .Expected = -1},
      {.Name = "root: leading zeros ignored", .Locale = "", .Left = "file010", .Right = "file10", .Expected = 0},
      {.Name = "root: runs inside words", .Locale = "", .Left = "a2b", .Right = "a10a", .Expected = -1},
      {.Name = "root: still case-sensitive", .Locale = "", .Left = "file9", .Right = "File9", .Expected = -1},
      {.Name = "zh_CN: chapter numbers", .Locale = "zh_CN", .Left = "第2章", .Right = "第10章", .Expected = -1},
      {.Name = "zh_CN: letters decide first", .Locale = "zh_CN", .Left = "李2", .Right = "张1", .Expected = -1},
      {.Name = "en_US: version numbers", .Locale = "en_US", .Left = "v1.10", .Right = "v1.9", .Expected = 1},
  };
  for (const auto& c : cases) {
    const TCollator text(c.Locale, TCodePage("UTF-8"));
    const TCollator natural = text.WithDigitsByValue();
    EXPECT_EQ(Sign(natural.Compare(c.Left, c.Right)), c.Expected) << c.Name << ": " << c.Left << " vs " << c.Right;

    std::vector<std::uint8_t> left, right;
    natural.AppendSortKey(c.Left, left);
    natural.AppendSortKey(c.Right, right);
    EXPECT_EQ(Sign(left < right    ? -1
                   : left == right ? 0
                                   : 1),
              c.Expected)
        << c.Name << ": sort keys agree with Compare";
  }
  // The copy leaves the collator it came from as it was.
  const TCollator root("", TCodePage("UTF-8"));
  const TCollator natural = root.WithDigitsByValue();
  // Compared after the copy was made, so a setting changed on shared state would show here. As
  // text, 9 sorts after the 1 of 10, hence 1 for the original and -1 for the copy.
  EXPECT_EQ(Sign(root.Compare("file9", "file10")), 1);
  EXPECT_EQ(Sign(natural.Compare("file9", "file10")), -1);
}

}  // namespace
}  // namespace lorvane

namespace lorvane {
namespace {

// The national stroke order as the build keeps it orders exactly as its
// rules do, which the program falls back on where ICU cannot read that
// form: every character of the blocks it orders gets the same key from both.
TEST(NationalStrokeOrder, TheBuiltFormOrdersAsItsRules) {
  const std::shared_ptr<UCollator> built = OpenNationalStrokeOrder();
  // The rules form comes as a bare pointer that the caller must close, so it is given ucol_close
  // as its deleter.
  const std::unique_ptr<UCollator, decltype(&ucol_close)> fromRules(OpenNationalStrokeOrderFromRules(), ucol_close);
  // These are ASSERTs because the loops below dereference both pointers; a null one has to end the
  // test here.
  ASSERT_TRUE(built);
  ASSERT_TRUE(fromRules);
  // ucol_getSortKey returns the length the key needs, even if that exceeds the buffer, and the
  // vector is cut to it. The 64 bytes must therefore hold the whole key, which suits the
  // one-character texts used here; longer texts would need a larger buffer.
  const auto key = [](const UCollator& collator, const std::u16string& text) {
    std::vector<std::uint8_t> bytes(64);
    bytes.resize(static_cast<std::size_t>(ucol_getSortKey(&collator, text.data(), static_cast<int32_t>(text.size()),
                                                          bytes.data(), static_cast<int32_t>(bytes.size()))));
    return bytes;
  };
  // Differences are counted and reported once at the end, so a broken order gives one failure and
  // not thousands.
  std::size_t differing = 0;
  // Both ends of each range are included. The blocks lie below U+10000 and outside the surrogates,
  // so one char16_t holds each character; a block beyond that would need two units per text.
  for (const auto& [first, last] : {std::pair{0x20, 0x7E}, std::pair{0x3000, 0x303F}, std::pair{0x3400, 0x4DBF},
                                    std::pair{0x4E00, 0x9FFF}, std::pair{0xF900, 0xFAFF}}) {
    for (int c = first; c <= last; ++c) {
      const std::u16string text(1, static_cast<char16_t>(c));
      if (key(*built, text) != key(*fromRules, text)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace lorvane
