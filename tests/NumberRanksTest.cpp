/*
 * Checks how a number is read from the start of a text field and how fields are ordered by it.
 * Tables of cases fix what ReadFieldNumber and IsNumberAlone return for a given text. Order is
 * tested along two routes that must agree: the texts are written to a file, loaded and ranked as a
 * column, and the same texts are turned into byte keys compared as strings. A failed load yields
 * no ranks, so the ranking tests check the count before they index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "document/TableDocument.h"
#include "encoding/CodePage.h"
#include "sort/NumberRanks.h"

namespace lorvane {
namespace {

using test::TTempDir;
using test::WriteFile;

// std::string::compare promises only the sign of its result, not its size, so it is cut to -1, 0
// or 1 before it meets an expected value: Sign(-7) is 0 - 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

// The key a sort through runs gives the number at the start of `field`.
std::string KeyOf(const std::string& field) {
  std::string key;
  AppendNumberKey(ReadFieldNumber(field), key);
  return key;
}

// The number ranks of the second column of `file`, whose fields ";" separates.
TColumnRanks RanksOfColumn1(const std::string& file) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), file);
  TTableDocument document;
  document.SetFileName(dir.File("in.txt"));
  // Empty ranks stand for a failed load; the callers' size assertions then end the test before any
  // rank is indexed.
  if (document.LoadDocument().Status != TLoadStatus::Loaded) return {};
  return RankNumberColumn(document.Rows(), 1, TCodePage("UTF-8"));
}

TEST(FieldNumber, ReadsTheNumberAtTheStartOfTheField) {
  // Whole carries no leading zeros and Fraction no trailing ones, so "007.1200x" gives "7" and
  // "12", and "-0.000" gives two empty strings but stays Present and Negative. A 万 moves the point
  // four places and 亿 eight: 1.23456万 becomes 12345 and 6.
  const struct {
    std::string Field;
    bool Present;
    bool Negative;
    std::string Whole;
    std::string Fraction;
  } cases[] = {
      {"42", true, false, "42", ""},
      {"  \t-17 kg", true, true, "17", ""},
      {"+3", true, false, "3", ""},
      {".5", true, false, "", "5"},
      {"-0.25", true, true, "", "25"},
      {"5.", true, false, "5", ""},
      {"1e3", true, false, "1", ""},
      {"007.1200x", true, false, "7", "12"},
      {"-0.000", true, false, "", ""},
      {"12345678901234567890123.5", true, false, "12345678901234567890123", "5"},
      {"", false, false, "", ""},
      {"x1", false, false, "", ""},
      {"-", false, false, "", ""},
      {".", false, false, "", ""},
      {"-.x", false, false, "", ""},
      {"+-1", false, false, "", ""},
      // Full-width forms, and 万 and 亿 right after the number.
      {"１２３", true, false, "123", ""},
      {"－１２．５", true, true, "12", "5"},
      {" ＋７件", true, false, "7", ""},
      {"1.2万", true, false, "12000", ""},
      {"1.23456万元", true, false, "12345", "6"},
      {"0.0012万", true, false, "12", ""},
      {"3亿", true, false, "300000000", ""},
      {"-2.5亿", true, true, "250000000", ""},
      {"1 万", true, false, "1", ""},
      {"万", false, false, "", ""},
      {"－", false, false, "", ""},
  };
  for (const auto& c : cases) {
    const TFieldNumber number = ReadFieldNumber(c.Field);
    EXPECT_EQ(number.Present, c.Present) << "'" << c.Field << "'";
    EXPECT_EQ(number.Negative, c.Negative) << "'" << c.Field << "'";
    EXPECT_EQ(number.Whole, c.Whole) << "'" << c.Field << "'";
    EXPECT_EQ(number.Fraction, c.Fraction) << "'" << c.Field << "'";
  }
}

// What the window right-aligns: a field that is a number and nothing else.
TEST(FieldNumber, IsAloneOnlyWithNothingAfterIt) {
  const std::pair<std::string, bool> cases[] = {
      {"1,234.50", true},   {"1.2万", true},  {"１２３", true},   {" -42 ", true}, {"3亿", true}, {"7%", true},
      {"1 Main St", false}, {"17 kg", false}, {"1.2万元", false}, {"", false},     {"x", false},
  };
  for (const auto& [field, alone] : cases) EXPECT_EQ(IsNumberAlone(field), alone) << "'" << field << "'";
}

TEST(FieldNumber, ComparesByExactValue) {
  // Expected is the sign of Left against Right. An exponent is not read, so "1e3" counts as 1 and
  // comes before "2".
  const struct {
    std::string Left;
    std::string Right;
    int Expected;
  } cases[] = {
      {"9", "10", -1},
      {"-10", "-9", -1},
      {"-0.25", ".5", -1},
      {"-1", "0", -1},
      {"0", "-0", 0},
      {"1", "01.000", 0},
      {"+1", "1", 0},
      {"1.5", "1.25", 1},
      {"1.05", "1.5", -1},
      {"-1.05", "-1.5", 1},
      {"1e3", "2", -1},
      {"3 apples", "3 pears", 0},
      // Beyond what a double holds exactly.
      {"9007199254740993", "9007199254740992", 1},
      {"0.10000000000000000001", "0.1", 1},
      {"123456789012345678901234567890", "123456789012345678901234567891", -1},
      // No number: equal to each other and before every number.
      {"abc", "", 0},
      {"abc", "-999999", -1},
      {"", "-0.0001", -1},
      {"１２", "12", 0},
      {"1.2万", "12000", 0},
      {"9999", "1万", -1},
      {"-1万", "-9999", -1},
      {"1亿", "9999万", 1},
  };
  // Ranked as the sort in memory ranks a column, and keyed as a sort
  // through runs keys a field: both order the pairs alike.
  std::string file;
  // Case i fills rows 2i and 2i + 1, so case 3 is found in rows 6 and 7. The "r;" in front makes
  // the tested field column 1, counted from 0.
  for (const auto& c : cases) file += "r;" + c.Left + "\nr;" + c.Right + "\n";
  const TColumnRanks ranks = RanksOfColumn1(file);
  ASSERT_EQ(ranks.Ranks.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::uint32_t left = ranks.Ranks[2 * i];
    const std::uint32_t right = ranks.Ranks[2 * i + 1];
    // Ranks are unsigned, so a plain subtraction would wrap: 0 - 1 gives 4294967295. Two
    // comparisons give the sign instead.
    EXPECT_EQ((left > right) - (left < right), c.Expected) << "ranks of " << c.Left << " vs " << c.Right;
    std::string leftKey;
    std::string rightKey;
    AppendNumberKey(ReadFieldNumber(c.Left), leftKey);
    AppendNumberKey(ReadFieldNumber(c.Right), rightKey);
    EXPECT_EQ(Sign(leftKey.compare(rightKey)), c.Expected) << "keys of " << c.Left << " vs " << c.Right;
  }
}

// Ranks of many rows over repeated and distinct numbers agree with the
// comparison: equal fields share a rank, and a lower rank orders first.
TEST(NumberRanks, AgreeWithTheComparison) {
  // Several values appear in more than one spelling, such as "1", "1.0", "+1" and the full-width
  // digit, so that shared ranks are tested across different texts and not only across repeated
  // ones.
  const char* const fields[] = {"",
                                "x",
                                "0",
                                "-0",
                                "00",
                                "1",
                                "1.0",
                                "+1",
                                "-1",
                                "10",
                                "9",
                                ".5",
                                "-.5",
                                "1e3",
                                "  2",
                                "99999999999999999999",
                                "-99999999999999999999",
                                "0.0001",
                                "１",
                                "1万",
                                "－0.5"};
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure comes
  // back with the same rows on the next run.
  std::mt19937 random(11);
  std::string file;
  std::vector<std::string> texts;
  for (int row = 0; row < 3000; ++row) {
    texts.emplace_back(fields[random() % std::size(fields)]);
    file += "r;" + texts.back() + "\n";
  }

  const TColumnRanks ranks = RanksOfColumn1(file);

  ASSERT_EQ(ranks.Ranks.size(), texts.size());
  // Steps of 7 and 13 take 429 rows against 231, about 99000 pairs instead of the 9 million that
  // all 3000 rows would make.
  for (std::size_t a = 0; a < texts.size(); a += 7) {
    for (std::size_t b = 0; b < texts.size(); b += 13) {
      const int byRank = (ranks.Ranks[a] > ranks.Ranks[b]) - (ranks.Ranks[a] < ranks.Ranks[b]);
      ASSERT_EQ(byRank, Sign(KeyOf(texts[a]).compare(KeyOf(texts[b])))) << texts[a] << " vs " << texts[b];
    }
  }
  // Largest must be a rank really given to some row, not just an upper bound, and the lowest rank
  // must be 0. The size assertion above guarantees that there is an element to dereference.
  EXPECT_EQ(*std::max_element(ranks.Ranks.begin(), ranks.Ranks.end()), ranks.Largest);
  EXPECT_EQ(*std::min_element(ranks.Ranks.begin(), ranks.Ranks.end()), 0u);
}

}  // namespace
}  // namespace lorvane
