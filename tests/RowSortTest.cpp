#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "document/TableDocument.h"
#include "sort/RankTupleSort.h"
#include "sort/RowSort.h"
#include "sort/SortCheck.h"

namespace lorvane {
namespace {

using test::TTempDir;
using test::WriteFile;

const TCollator& RootCollator() {
  static const TCollator collator("", TCodePage("UTF-8"));
  return collator;
}

// Loads `text` split by ";" and returns the document, kept alive by `dir`.
TTableDocument Load(const TTempDir& dir, const std::string& text) {
  WriteFile(dir.File("in.txt"), text);
  TTableDocument document;
  document.SetFileName(dir.File("in.txt"));
  EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);
  return document;
}

// The rows' first fields in display order, joined by spaces.
std::string FirstFields(const TTableDocument& document) {
  std::string text;
  for (std::int64_t row = 0; row < document.RowCount(); ++row)
    text += (row ? " " : "") + std::string(document.Field(row, 0));
  return text;
}

// The ways a row order is sorted, which must all give the same order: one
// stable pass per key, one sort over every key's ranks, and that sort with
// the tuples of ranks made dense and widened to 64 bits wherever it can.
struct TRowSorter {
  std::string Name;
  std::function<void(TTableDocument&, const TKeyList&, const TCollator&)> Sort;
};
const TRowSorter RowSorters[] = {
    {"passes", [](TTableDocument& d, const TKeyList& k, const TCollator& c) { SortRowOrder(d, k, c); }},
    {"at once",
     [](TTableDocument& d, const TKeyList& k, const TCollator& c) { SortRowOrderAtOnce(d, FilledKeys(k), c); }},
    {"at once, dense and wide", [](TTableDocument& d, const TKeyList& k,
                                   const TCollator& c) { SortRowOrderAtOnce(d, FilledKeys(k), c, nullptr, 1); }},
};

TSortKey Asc(std::int32_t column) { return {column, true}; }
TSortKey Desc(std::int32_t column) { return {column, false}; }
TSortKey AscNumber(std::int32_t column) { return {column, true, TKeyKind::Number}; }
TSortKey DescNumber(std::int32_t column) { return {column, false, TKeyKind::Number}; }
TSortKey AscNatural(std::int32_t column) { return {column, true, TKeyKind::Natural}; }
TSortKey AscDate(std::int32_t column) { return {column, true, TKeyKind::Date}; }

struct TSortCase {
  std::string Name;
  bool HeaderRow;
  std::string Input;
  std::vector<TKeyList> Commands;  // one key list per sort command, applied in turn
  std::string Expected;            // first fields after the last command
  friend void PrintTo(const TSortCase& c, std::ostream* out) { *out << c.Name; }
};

class RowSortCases : public testing::TestWithParam<TSortCase> {};

TEST_P(RowSortCases, OrdersRowsByTheKeys) {
  const TSortCase& c = GetParam();
  for (const TRowSorter& sorter : RowSorters) {
    TTempDir dir;
    TTableDocument document = Load(dir, c.Input);
    document.SetHeaderRow(c.HeaderRow);

    for (const TKeyList& keys : c.Commands) sorter.Sort(document, keys, RootCollator());

    EXPECT_EQ(FirstFields(document), c.Expected) << sorter.Name;
  }
}

// Rows are named r1…rN in file order, so the expected order reads directly.
const std::string Table =
    "r1;b;x\n"
    "r2;a;y\n"
    "r3;b;y\n"
    "r4;a;x\n"
    "r5;b;x\n";

// Numbers, and fields without one, over seven rows named n1…n7.
const std::string Numbers =
    "n1;10\n"
    "n2;9.5\n"
    "n3;abc\n"
    "n4;-2\n"
    "n5;1e3 is 1\n"
    "n6;-0.25\n"
    "n7;\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RowSortCases,
    testing::Values(
        TSortCase{"NoFilledSlot", false, Table, {{std::nullopt, std::nullopt, std::nullopt}}, "r1 r2 r3 r4 r5"},
        TSortCase{"OneKeyKeepsTies", false, Table, {{Asc(1)}}, "r2 r4 r1 r3 r5"},
        TSortCase{"DescendingKeepsTiesInOrder", false, Table, {{Desc(1)}}, "r1 r3 r5 r2 r4"},
        TSortCase{"TwoKeysMostSignificantFirst", false, Table, {{Desc(2), Asc(1)}}, "r2 r3 r4 r1 r5"},
        TSortCase{"EmptySlotBetweenKeysIsSkipped", false, Table, {{Asc(1), std::nullopt, Desc(2)}}, "r2 r4 r3 r1 r5"},
        TSortCase{"ThreeKeys", false, Table, {{Asc(1), Desc(2), Desc(0)}}, "r2 r4 r3 r5 r1"},
        TSortCase{"EmptyFirstSlot", false, Table, {{std::nullopt, Desc(2)}}, "r2 r3 r1 r4 r5"},
        TSortCase{"SameTextEverywhereKeepsOrder", false, "c;k\na;k\nb;k\n", {{Asc(1)}}, "c a b"},
        TSortCase{"SortingTwiceEqualsOnce", false, Table, {{Asc(1), Desc(2)}, {Asc(1), Desc(2)}}, "r2 r4 r3 r1 r5"},
        TSortCase{"SecondCommandKeepsFirstCommandsTies", false, Table, {{Desc(2)}, {Asc(1)}}, "r2 r4 r3 r1 r5"},
        TSortCase{"OneRow", false, "only;z\n", {{Desc(1)}}, "only"},
        // A short row's missing field sorts like an empty one: first
        // ascending, last descending.
        TSortCase{"MissingFieldAscending", false, "f1;b\nf2\nf3;\nf4;a\n", {{Asc(1)}}, "f2 f3 f4 f1"},
        TSortCase{"MissingFieldDescending", false, "f1;b\nf2\nf3;\nf4;a\n", {{Desc(1)}}, "f1 f4 f2 f3"},
        // Collation, not bytes: lower case before upper, letters before the
        // next letter whatever their case.
        TSortCase{"CaseSensitiveCollation", false, "B\nb\nA\na\n", {{Asc(0)}}, "a A b B"},
        // Numbers by value; fields without one first ascending, last
        // descending, in their order either way.
        TSortCase{"NumberAscending", false, Numbers, {{AscNumber(1)}}, "n3 n7 n4 n6 n5 n2 n1"},
        TSortCase{"NumberDescending", false, Numbers, {{DescNumber(1)}}, "n1 n2 n5 n6 n4 n3 n7"},
        TSortCase{"EqualNumbersKeepTheirOrder", false, "b;1.0\na;1\nc;01\n", {{AscNumber(1)}}, "b a c"},
        TSortCase{
            "EqualNumbersDecidedByTheNextKey", false, "b;1.0\na;1\nc;01\nd;0\n", {{AscNumber(1), Desc(0)}}, "d c b a"},
        TSortCase{"Natural", false, "c;file10\na;file9\nb;file9\n", {{AscNatural(1)}}, "a b c"},
        TSortCase{"HeaderRowStaysFirst", true, "name;x\nr2;b\nr1;a\n", {{Asc(1)}}, "name r1 r2"},
        TSortCase{"HeaderRowStaysFirstDescending", true, "zz;9\nr1;1\nr2;3\n", {{DescNumber(1)}}, "zz r2 r1"},
        TSortCase{"HeaderRowAlone", true, "b\n", {{Desc(0)}}, "b"},
        TSortCase{"HeaderRowAndOneRow", true, "b\na\n", {{Asc(0)}}, "b a"}),
    [](const auto& test) { return test.param.Name; });

// The sorts again, dropping rows equal on every key to the one before.
const TRowSorter UniqueSorters[] = {
    {"passes", [](TTableDocument& d, const TKeyList& k,
                  const TCollator& c) { SortRowOrder(d, FilledKeys(k), c, nullptr, true); }},
    {"at once", [](TTableDocument& d, const TKeyList& k,
                   const TCollator& c) { SortRowOrderAtOnce(d, FilledKeys(k), c, nullptr, TupleNarrowBits, true); }},
    {"at once, dense and wide", [](TTableDocument& d, const TKeyList& k,
                                   const TCollator& c) { SortRowOrderAtOnce(d, FilledKeys(k), c, nullptr, 1, true); }},
};

struct TUniqueCase {
  std::string Name;
  bool HeaderRow;
  bool IgnoreCase;
  std::string Input;
  TKeyList Keys;
  std::string Expected;  // first fields of the rows kept, in order
  friend void PrintTo(const TUniqueCase& c, std::ostream* out) { *out << c.Name; }
};

class UniqueCases : public testing::TestWithParam<TUniqueCase> {};

TEST_P(UniqueCases, KeepsTheFirstOfEachGroupOfEqualRows) {
  const TUniqueCase& c = GetParam();
  const TCollator collator = c.IgnoreCase ? RootCollator().WithoutCaseOrWidth() : RootCollator();
  for (const TRowSorter& sorter : UniqueSorters) {
    TTempDir dir;
    TTableDocument document = Load(dir, c.Input);
    document.SetHeaderRow(c.HeaderRow);

    sorter.Sort(document, c.Keys, collator);

    EXPECT_EQ(FirstFields(document), c.Expected) << sorter.Name;
    EXPECT_EQ(document.RowCount(), static_cast<std::int64_t>(document.RowOrder().size())) << sorter.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueCases,
    testing::Values(
        TUniqueCase{"Text", false, false, "r1;b\nr2;a\nr3;b\nr4;a\nr5;c\n", {Asc(1)}, "r2 r1 r5"},
        TUniqueCase{"TextDescending", false, false, "r1;b\nr2;a\nr3;b\nr4;a\n", {Desc(1)}, "r1 r2"},
        TUniqueCase{"CaseMattersByDefault", false, false, "r1;Abc\nr2;abc\n", {Asc(1)}, "r2 r1"},
        TUniqueCase{"IgnoringCaseAndWidth", false, true, "r1;Abc\nr2;abc\nr3;ａｂｃ\nr4;abd\n", {Asc(1)}, "r1 r4"},
        TUniqueCase{
            "NumbersByValue", false, false, "r1;1.0\nr2;1\nr3;01\nr4;x\nr5;\nr6;2\n", {AscNumber(1)}, "r4 r1 r6"},
        TUniqueCase{"Natural", false, false, "r1;第十章\nr2;第10章\nr3;第9章\n", {AscNatural(1)}, "r3 r1"},
        TUniqueCase{"Dates",
                    false,
                    false,
                    "r1;2024-03-05\nr2;2024/3/5\nr3;2024年3月5日\nr4;x\nr5;2024-02-30\n",
                    {AscDate(1)},
                    "r4 r1"},
        TUniqueCase{
            "TwoKeysMustBothBeEqual", false, false, "r1;a;1\nr2;a;2\nr3;a;1\n", {Asc(1), AscNumber(2)}, "r1 r2"},
        // A key on which the tied rows hold the same text leaves the
        // next one to tell them apart.
        TUniqueCase{"ALaterKeyDecidesAfterAnEqualOne",
                    false,
                    false,
                    "r1;a;a;b\nr2;a;a;a\nr3;a;a;b\nr4;b;a;a\n",
                    {Asc(1), Asc(2), Asc(3)},
                    "r2 r1 r4"},
        TUniqueCase{"HeaderRowIsNeverDropped", true, false, "h;a\nr1;a\nr2;a\n", {Asc(1)}, "h r1"},
        // Without keys, whole rows: only rows equal in every field go.
        TUniqueCase{"NoKeysComparesWholeRows", false, false, "r1;a\nr1;b\nr1;a\nr0;b\n", {std::nullopt}, "r0 r1 r1"},
        TUniqueCase{"OneRow", false, false, "r1;a\n", {Asc(1)}, "r1"}),
    [](const auto& test) { return test.param.Name; });

struct TCheckCase {
  std::string Name;
  std::string Input;
  std::vector<TSortKey> Keys;
  bool Unique;
  std::optional<std::size_t> Expected;  // the place of the first row out of order
  friend void PrintTo(const TCheckCase& c, std::ostream* out) { *out << c.Name; }
};

class CheckCases : public testing::TestWithParam<TCheckCase> {};

TEST_P(CheckCases, FindsTheFirstRowOutOfOrder) {
  const TCheckCase& c = GetParam();
  TTempDir dir;
  const TTableDocument document = Load(dir, c.Input);

  EXPECT_EQ(FirstDisorder(document.Rows(), document.RowOrder(), c.Keys, RootCollator(), c.Unique), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckCases,
    testing::Values(
        TCheckCase{"Sorted", "a;1\nb;1\nb;2\n", {Asc(0)}, false, std::nullopt},
        TCheckCase{"Unsorted", "a\nc\nb\n", {Asc(0)}, false, 2},
        TCheckCase{"EqualRowsAreInOrder", "a\na\nb\n", {Asc(0)}, false, std::nullopt},
        TCheckCase{"EqualRowsAreRepeatsWhenUnique", "a\na\nb\n", {Asc(0)}, true, 1},
        TCheckCase{"Descending", "3\n10\n2\n", {DescNumber(0)}, false, 1},
        TCheckCase{"SecondKeyDecidesTies", "a;2\na;1\n", {Asc(0), AscNumber(1)}, false, 1},
        TCheckCase{"SecondKeyUnsortedAcrossGroupsIsFine", "a;2\nb;1\n", {Asc(0), AscNumber(1)}, false, std::nullopt}),
    [](const auto& test) { return test.param.Name; });

// A row's line in the file counts the blank lines and the line breaks
// inside quoted fields before it.
TEST(RowLines, CountEveryLineBreakBeforeTheRow) {
  const struct {
    std::string Input;
    std::vector<std::int64_t> Lines;  // of each row, from 1
  } cases[] = {
      {"a\nb\nc", {1, 2, 3}},
      {"\n\na\n\nb\n", {3, 5}},
      {"a\r\n\r\nb\r\n", {1, 3}},
      {"\"x\ny\";1\n\"p\"\"q\";2\nz;3\n", {1, 3, 4}},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    const TTableDocument document = Load(dir, c.Input);
    std::vector<std::int64_t> lines;
    for (std::size_t row = 0; row < document.Rows().size(); ++row) lines.push_back(document.LineBreaksBefore(row) + 1);
    EXPECT_EQ(lines, c.Lines) << c.Input;
  }
}

// Many rows over thousands of distinct texts, against a plain stable sort
// that asks the collator on every comparison; also with a key limit so small
// that most texts are too long for a key and are compared instead. The
// first key's column holds few texts, so that the second key orders most of
// the rows, or many, so that it orders only a few among themselves.
TEST(RowSortModel, MatchesAStableSortByTheCollator) {
  const TCollator collator("zh_CN", TCodePage("UTF-8"));
  // Ill-formed UTF-8 too: a stray byte, a truncated character.
  const char* const syllables[] = {"a", "A", "b", "张", "李", "王", "é",    "e",
                                   "Z", "z", "1", "10", "2",  "",   "\xff", "\xe6\x9d"};
  std::mt19937 random(7);
  const auto word = [&] {
    std::string text;
    for (int k = 0, length = 1 + static_cast<int>(random() % 3); k < length; ++k) {
      text += syllables[random() % std::size(syllables)];
    }
    return text;
  };
  std::string fewTexts;
  std::string manyTexts;
  for (int row = 0; row < 6000; ++row) {
    fewTexts += word() + ";" + word() + ";" + std::to_string(row) + "\n";
    manyTexts += word() + ";" + word() + word() + ";" + std::to_string(row) + "\n";
  }
  for (const std::size_t maxKeyedBytes : {TCollationLimits{}.MaxKeyedBytes, std::size_t{4}}) {
    for (const std::string* file : {&fewTexts, &manyTexts}) {
      for (const TRowSorter& sorter : RowSorters) {
        TTempDir dir;
        TTableDocument document = Load(dir, *file);
        std::vector<const TOneRow*> model(document.RowOrder().begin(), document.RowOrder().end());
        std::stable_sort(model.begin(), model.end(), [&](const TOneRow* a, const TOneRow* b) {
          const int second = collator.Compare(document.Fields(a)[1], document.Fields(b)[1]);
          if (second != 0) return second > 0;
          return collator.Compare(document.Fields(a)[0], document.Fields(b)[0]) < 0;
        });

        sorter.Sort(document, {Desc(1), Asc(0)},
                    TCollator("zh_CN", TCodePage("UTF-8"), TCollationLimits{maxKeyedBytes}));

        EXPECT_TRUE(std::equal(model.begin(), model.end(), document.RowOrder().begin()))
            << maxKeyedBytes << ", " << sorter.Name << ", " << (file == &fewTexts ? "few" : "many") << " texts";
      }
    }
  }
}

// A sort that cannot order its texts leaves the rows as they were.
TEST(RowSortModel, ATextTooLongToCollateIsRefused) {
  TTempDir dir;
  TTableDocument document = Load(dir, "r1;b\nr2;aaaaaaaaaa\nr3;c\n");
  const TCollator collator("", TCodePage("UTF-8"), TCollationLimits{2, 8});

  for (const TRowSorter& sorter : RowSorters) {
    EXPECT_THROW(sorter.Sort(document, {Asc(1), Asc(0)}, collator), TTextTooLong) << sorter.Name;
    EXPECT_EQ(FirstFields(document), "r1 r2 r3") << sorter.Name;
  }
}

TEST(RowSortCallbacks, NullHandleTouchesNothing) {
  TItem item = reinterpret_cast<TItem>(std::intptr_t{42});
  void* data = nullptr;

  EXPECT_FALSE(GetRowItem(item, nullptr, 0));
  EXPECT_FALSE(SetRowItem(data, 0, item));
  EXPECT_EQ(item, reinterpret_cast<TItem>(std::intptr_t{42}));
}

// A column may be in only one key: the first filled slot whose column an
// earlier one has is found, empty slots aside.
TEST(SortKeys, ASlotRepeatingAColumnIsFound) {
  const std::optional<TSortKey> none;
  const struct {
    const char* Name;
    TKeyList Slots;
    std::optional<std::size_t> Repeated;
  } cases[] = {
      {"no slots", {}, std::nullopt},
      {"distinct columns", {TSortKey{0}, TSortKey{2}, TSortKey{1}}, std::nullopt},
      {"same column, other direction and kind", {TSortKey{1}, TSortKey{1, false, TKeyKind::Number}}, 1},
      {"empty slots between", {TSortKey{3}, none, none, TSortKey{3}}, 3},
      {"only empty slots", {none, none}, std::nullopt},
      {"the first repeat", {TSortKey{0}, TSortKey{1}, TSortKey{1}, TSortKey{0}}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyRepeatingAColumn(c.Slots), c.Repeated) << c.Name;
}

}  // namespace
}  // namespace lorvane
