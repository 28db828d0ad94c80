#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collation/Collator.h"
#include "encoding/CodePage.h"
#include "sort/ColumnRanks.h"
#include "sort/TextRanks.h"

namespace lorvane {
namespace {

// More texts than it takes for the ASCII keys to be used.
constexpr std::size_t ManyTexts = 6000;

TEST(AsciiPrimaries, OfferedWhereTheCollatorWeighsAsciiAlone) {
  const struct {
    const char* Locale;
    bool Numeric;
    bool Offered;
  } cases[] = {
      {"", false, true},      {"en_US", false, true}, {"zh_CN", false, true},
      {"ja", false, true},    {"fr_CA", false, true}, {"de@collation=phonebook", false, true},
      {"cs", false, false},    // "ch" is one letter
      {"hu", false, false},    // "cs", "dzs", … are letters
      {"da", false, false},    // "aa" sorts as "å"
      {"en_US", true, false},  // digits read as numbers
  };
  for (const auto& c : cases) {
    const TCollator plain(c.Locale, TCodePage("UTF-8"));
    const TCollator collator = c.Numeric ? plain.WithDigitsByValue() : plain;
    EXPECT_EQ(collator.AsciiPrimaries() != nullptr, c.Offered) << c.Locale << " numeric=" << c.Numeric;
  }
}

TEST(AsciiPrimaries, OnlyForCodePagesThatKeepAscii) {
  const struct {
    const char* CodePage;
    bool Offered;
  } cases[] = {
      {"UTF-8", true},        {"GBK", true},        {"GB18030", true},
      {"Big5", true},         {"Shift_JIS", false},  // 0x5C is the yen sign
      {"ISO-2022-JP", false}, {"UTF-16LE", false},
  };
  for (const auto& c : cases) {
    const TCollator collator("zh_CN", TCodePage(c.CodePage));
    EXPECT_EQ(collator.AsciiPrimaries() != nullptr, c.Offered) << c.CodePage;
  }
  EXPECT_EQ(TCollator("en_US", TCodePage("UTF-8")).WithDigitsByValue().AsciiPrimaries(), nullptr);
}

TEST(AsciiPrimaries, KeysOnlyAsciiTexts) {
  const TCollator collator("en_US", TCodePage("UTF-8"));
  const TAsciiPrimaries* table = collator.AsciiPrimaries();
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(TAsciiPrimaries::Covers("ab\xC3\xA9")) << "a text that is not ASCII has no key";
  ASSERT_TRUE(TAsciiPrimaries::Covers("aA\x01"));
  EXPECT_EQ(table->Place('\x01'), 0) << "the control character is ignorable";
  EXPECT_NE(table->Place('a'), 0);
  EXPECT_EQ(table->Place('a'), table->Place('A')) << "a and A differ only past the first level";
  EXPECT_LT(table->Place('a'), table->Place('b'));
}

// The ranks the collator itself gives, by comparing texts pairwise.
std::vector<std::uint32_t> AsVector(const TLargeVector<std::uint32_t>& ranks) { return {ranks.begin(), ranks.end()}; }

std::vector<std::uint32_t> RanksByComparing(const std::vector<std::string_view>& texts, const TCollator& collator) {
  std::vector<std::uint32_t> ids(texts.size());
  std::iota(ids.begin(), ids.end(), 0u);
  std::stable_sort(ids.begin(), ids.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return collator.Compare(texts[a], texts[b]) < 0; });
  std::vector<std::uint32_t> ranks(texts.size());
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0 && collator.Compare(texts[ids[k - 1]], texts[ids[k]]) != 0) ++rank;
    ranks[ids[k]] = rank;
  }
  return ranks;
}

// Distinct texts that tie at the first level in many ways (case,
// ignorable controls, punctuation, digits), some of them not ASCII.
std::vector<std::string> MixedTexts(const std::vector<std::string>& notAscii, std::size_t count) {
  const std::string pieces[] = {"a", "A", "b", "B", "ch", "CH", "aa",   "z",    "0", "1", "10",
                                "9", " ", "-", ".", "_",  "\t", "\x01", "\x7f", "e", "E", "h"};
  std::mt19937 random(2026);
  std::set<std::string> texts{"", "\x01", " "};
  while (texts.size() < count) {
    std::string text;
    const std::size_t length = random() % 6;
    for (std::size_t p = 0; p < length; ++p) text += pieces[random() % std::size(pieces)];
    if (random() % 10 == 0) text.insert(random() % (text.size() + 1), notAscii[random() % notAscii.size()]);
    texts.insert(text);
  }
  return {texts.begin(), texts.end()};
}

TEST(RankTexts, RanksAsTheCollatorComparesWithAsciiKeysOrWithout) {
  const struct {
    const char* Locale;
    const char* CodePage;
    std::vector<std::string> NotAscii;
    std::size_t MaxKeyedBytes = TCollationLimits{}.MaxKeyedBytes;  // longer texts are compared, not keyed
  } cases[] = {
      {"en_US", "UTF-8", {"\xC3\xA9", "\xC3\x89", "\xE4\xB8\xAD", "a\xCC\x81"}},     // é É 中 a+combining acute
      {"zh_CN", "UTF-8", {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xC4\x81", "\xC3\xA0"}},  // 中 文 ā à
      {"", "UTF-8", {"\xC3\xA9", "\xEF\xBC\xA1"}},                                   // é, fullwidth A
      {"fr_CA", "UTF-8", {"\xC3\xA9", "\xC3\xA8"}},                                  // é è: accents backwards
      {"cs", "UTF-8", {"\xC4\x8D", "\xC5\x99"}},                                     // č ř, no ASCII keys
      {"da", "UTF-8", {"\xC3\xA5", "\xC3\xA6"}},                                     // å æ, no ASCII keys
      {"zh_CN", "GBK", {"\xD6\xD0", "\xCE\xC4", "\xA8\xA6"}},                        // 中 文 é
      {"en_US", "UTF-8", {"\xC3\xA9", "\xE4\xB8\xAD"}, 3},
      {"zh_CN", "UTF-8", {"\xE4\xB8\xAD", "\xC3\xA0"}, 3},
  };
  for (const auto& c : cases) {
    const TCollator collator(c.Locale, TCodePage(c.CodePage), TCollationLimits{.MaxKeyedBytes = c.MaxKeyedBytes});
    const std::vector<std::string> owned = MixedTexts(c.NotAscii, ManyTexts);
    const std::vector<std::string_view> texts(owned.begin(), owned.end());
    const std::vector<std::uint32_t> expected = RanksByComparing(texts, collator);

    const std::optional<TTextRanks> ranks = RankTexts(texts, collator, [](double) { return true; });

    ASSERT_TRUE(ranks.has_value()) << c.Locale;
    EXPECT_EQ(AsVector(ranks->OfText), expected) << c.Locale << " " << c.CodePage;
    EXPECT_EQ(ranks->Largest, *std::max_element(expected.begin(), expected.end())) << c.Locale;
    EXPECT_LT(ranks->Largest + 1, texts.size()) << c.Locale << ": the table ties some texts";
  }
}

TEST(CharacterPrimaries, KeysWellFormedTextsOfTheCharactersCovered) {
  const TCollator collator("zh_CN", TCodePage("UTF-8"));
  const TCharacterPrimaries* table = collator.CharacterPrimaries();
  ASSERT_NE(table, nullptr);
  const struct {
    std::string Text;
    std::optional<std::size_t> KeyLength;
  } cases[] = {
      {"", 0},
      {"\xE5\xBC\xA0\xE4\xB8\x89", 4},   // 张三: two bytes a character
      {"A\xEF\xBC\xA1\xE3\x80\x81", 6},  // A, fullwidth A, ideographic comma
      {"a\x01"
       "b",
       4},                                                     // the control character is ignorable
      {"\xE9\x87\x8D\xE5\xBA\x86", std::nullopt},              // 重庆, weighed together
      {"\xE5\xBA\x86\xE9\x87\x8D", 4},                         // 庆重, each alone
      {"\xE6\xB2\x88\xE9\x98\xB3\xE5\xB8\x82", std::nullopt},  // 沈阳市
      {"\xE9\x98\xB3\xE6\xB2\x88", 4},                         // 阳沈
      {"\xC3\xA9", std::nullopt},                              // é is not covered
      {"\xF0\xA0\x80\x80", std::nullopt},                      // nor are characters past the first plane
      {"\xE5\xBC", std::nullopt},                              // a character cut short
      {"\xC0\x80", std::nullopt},                              // an overlong form
      {"\xED\xA0\x80", std::nullopt},                          // a surrogate
      {"\x80", std::nullopt},                                  // a lone continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table->KeyLength(c.Text), c.KeyLength) << c.Text;
    TLargeVector<std::uint8_t> keys{7};
    EXPECT_EQ(table->AppendKey(c.Text, keys), c.KeyLength.has_value()) << c.Text;
    EXPECT_EQ(keys.size(), 1 + c.KeyLength.value_or(0)) << c.Text;
  }
  EXPECT_EQ(collator.WithDigitsByValue().CharacterPrimaries(), nullptr) << "digits read as numbers";
  EXPECT_EQ(TCollator("zh_CN", TCodePage("GB18030")).CharacterPrimaries(), nullptr) << "for UTF-8 texts only";
}

// Enough distinct texts, most of them not ASCII, for the table of characters
// to be used: Han characters of several planes and blocks, punctuation,
// full-width forms, ASCII, and characters the table does not cover.
std::vector<std::string> HanTexts(std::size_t count) {
  const std::string pieces[] = {
      "\xE4\xB8\xAD",
      "\xE6\x96\x87",
      "\xE5\xBC\xA0",
      "\xE6\x9D\x8E",
      "\xE7\x8E\x8B",
      "\xE4\xB8\x80",
      "\xE4\xB9\x99",
      "\xE6\x9D\x91",
      "\xE7\xA4\xBE",
      "\xE5\x8C\xBA",
      "\xE5\xA7\x94",
      "\xE4\xBC\x9A",
      "\xE9\x95\xBF",
      "\xE8\xA1\x8C",
      "\xE9\x87\x8D",
      "\xE3\x90\x80",
      "\xE9\xBE\xA5",  // 长 行 重 㐀 龥
      "\xE6\xB2\x88",
      "\xE9\x98\xB3",
      "\xE8\x97\x8F",
      "\xE5\xBA\x86",  // 沈 阳 藏 庆
      "\xE3\x80\x81",
      "\xE3\x80\x8C",
      "\xE2\x80\x94",
      "\xE2\x80\xA6",  // 、 「 — …
      "\xEF\xBC\xA1",
      "\xEF\xBC\x91",
      "\xEF\xBD\x81",  // Ａ １ ａ
      "a",
      "A",
      "1",
      "10",
      " ",
      "-",
      "\x01",
      "\xC3\xA9",
      "\xF0\xA0\x80\x80",
      "\xED\x95\x9C",  // é, a Han character of the second plane, 한
  };
  std::mt19937 random(2026);
  std::set<std::string> texts;
  while (texts.size() < count) {
    std::string text;
    const std::size_t length = 1 + random() % 5;
    for (std::size_t p = 0; p < length; ++p) text += pieces[random() % std::size(pieces)];
    texts.insert(text);
  }
  return {texts.begin(), texts.end()};
}

// Also for names, whose cheap keys are those of the texts that order them.
TEST(RankTexts, RanksHanTextsAsTheCollatorCompares) {
  const std::vector<std::string> owned = HanTexts(40000);
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  for (const char* locale :
       {"zh_CN", "zh_TW", "zh@collation=stroke", "zh@collation=gbstroke", "en_US", "ja", "ko", ""}) {
    for (const bool ignoreCase : {false, true}) {
      for (const bool names : {false, true}) {
        const TCollator plain(locale, TCodePage("UTF-8"));
        const TCollator cased = ignoreCase ? plain.WithoutCaseOrWidth() : plain;
        const TCollator collator = names ? cased.ForNames(false) : cased;
        ASSERT_NE(collator.CharacterPrimaries(), nullptr) << locale;
        const std::optional<TTextRanks> ranks = RankTexts(texts, collator, [](double) { return true; });
        ASSERT_TRUE(ranks.has_value()) << locale;
        EXPECT_EQ(AsVector(ranks->OfText), RanksByComparing(texts, collator))
            << locale << " ignoreCase=" << ignoreCase << " names=" << names;
      }
    }
  }
}

// Keys alike for far more bytes than are compared at a time.
TEST(RankTexts, TextsAlikeForLongRanksAsTheCollatorCompares) {
  std::vector<std::string> owned;
  // Keys shorter than their texts, alike but for ignorable characters in
  // other places: the same key byte lies at other places in their texts.
  std::string ignorablesEvery3;
  std::string ignorablesEvery4;
  for (int i = 0; i < 100; ++i) {
    ignorablesEvery3 += i % 3 == 0 ? "q\x01" : "q";
    ignorablesEvery4 += i % 4 == 1 ? "\x01q" : "q";
  }
  for (const std::string& common : {std::string(100, 'q'), ignorablesEvery3, ignorablesEvery4,
                                    std::string(40, 'q') + "\xE4\xB8\xAD" + std::string(60, 'q')}) {
    for (const std::string& tail : MixedTexts({"\xC3\xA9"}, ManyTexts / 2)) owned.push_back(common + tail);
  }
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  for (const char* locale : {"en_US", "zh_CN"}) {
    const TCollator collator(locale, TCodePage("UTF-8"));
    const std::optional<TTextRanks> ranks = RankTexts(texts, collator, [](double) { return true; });
    ASSERT_TRUE(ranks.has_value());
    EXPECT_EQ(AsVector(ranks->OfText), RanksByComparing(texts, collator)) << locale;
  }
}

// A column whose first rows are all distinct is ranked without a table of
// its distinct texts; equal texts past those rows, or equal to the collator
// only, still share their rank.
TEST(RankColumn, EqualTextsShareARankWhetherTheColumnLooksDistinctOrNot) {
  const std::vector<std::string> distinct = MixedTexts({"\xC3\xA9", "\xE4\xB8\xAD"}, 3 * ManyTexts);
  const struct {
    const char* Name;
    std::size_t Repeated;  // the row from which on rows repeat earlier texts
  } cases[] = {{"repeats from the first rows on", 10}, {"repeats only past the first rows", 2 * ManyTexts}};
  for (const auto& c : cases) {
    std::vector<std::string> owned(distinct.begin(), distinct.begin() + static_cast<std::ptrdiff_t>(c.Repeated));
    for (std::size_t r = c.Repeated; r < distinct.size(); ++r)
      owned.push_back(r % 3 == 0 ? owned[r % c.Repeated] : distinct[r]);
    std::vector<const char*> fields;
    for (const std::string& text : owned) fields.push_back(text.c_str());
    TRowTable rows;
    rows.Assign(owned.size(), 1);
    for (std::size_t r = 0; r < rows.size(); ++r) rows.SetRow(r, &fields[r]);
    const TCollator collator("zh_CN", TCodePage("UTF-8"));

    const TColumnRanks ranks = RankColumn(rows, 0, collator);

    const std::vector<std::uint32_t> expected = RanksByComparing({owned.begin(), owned.end()}, collator);
    EXPECT_TRUE(std::equal(ranks.Ranks.begin(), ranks.Ranks.end(), expected.begin(), expected.end())) << c.Name;
    EXPECT_EQ(ranks.Largest, *std::max_element(expected.begin(), expected.end())) << c.Name;
  }
}

TEST(RankTexts, StopsWhenTheReportSaysSo) {
  const TCollator collator("en_US", TCodePage("UTF-8"));
  const std::vector<std::string> owned = MixedTexts({"\xC3\xA9"}, ManyTexts);
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  double lastShare = 0;
  EXPECT_FALSE(RankTexts(texts, collator, [&](double share) {
                 lastShare = share;
                 return false;
               }).has_value());
  EXPECT_GT(lastShare, 0.0);
}

}  // namespace
}  // namespace lorvane
