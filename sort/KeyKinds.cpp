/*
 * Keeps one constant table describing how each sort key kind reads, collates and is named, and
 * looks rows up in it two ways: directly by kind, and by searching for a command line word. Direct
 * lookup relies on each row standing at its kind's numeric value, which a compile-time check
 * enforces. The spans and references handed out point into the table itself, so they stay valid
 * for the whole run.
 */
#include "sort/KeyKinds.h"

#include <algorithm>
#include <iterator>

namespace lorvane {

namespace {

// In the order of TKeyKind, so that a kind is its row's place.
constexpr TKeyKindRow Rows[] = {
    {TKeyKind::Text, "text", "the locale's collation", TFieldReading::Collated, TKindCollation::Sort,
     TDateOrder::YearFirst},
    {TKeyKind::Number, "num", "the number a field starts with, such as -0.25, １２ or 1.2万; fields without one first",
     TFieldReading::Number, TKindCollation::Sort, TDateOrder::YearFirst},
    {TKeyKind::Natural, "natural",
     "text with runs of digits or Chinese numerals compared by value: file9 before file10, 第九章 before 第十章",
     TFieldReading::Collated, TKindCollation::NumbersByValue, TDateOrder::YearFirst},
    {TKeyKind::Name, "name",
     "a Chinese name: the surname first, compound ones such as 欧阳 whole, read as a surname in pinyin (曾 zēng, "
     "单 shàn) and each surname's rows together, then the given name character by character: 王一君 before 王川",
     TFieldReading::Collated, TKindCollation::Names, TDateOrder::YearFirst},
    {TKeyKind::Name1, "name1",
     "a Chinese name as name reads it, with a one-character given name before longer ones of its surname "
     "(单名在前): 高富 before 高大富, 王川 before 王一君",
     TFieldReading::Collated, TKindCollation::NamesSingleFirst, TDateOrder::YearFirst},
    {TKeyKind::Date, "date",
     "2024-03-05, 2024/3/5, 2024.3.5, 2024年3月5日, 2024年3月, 2024年, with an optional time H:MM[:SS]; fields "
     "without a valid date first",
     TFieldReading::Date, TKindCollation::Sort, TDateOrder::YearFirst},
    {TKeyKind::DateDmy, "dmy", "5.3.2024, 05/03/2024", TFieldReading::Date, TKindCollation::Sort, TDateOrder::DayFirst},
    {TKeyKind::DateMdy, "mdy", "3/5/2024", TFieldReading::Date, TKindCollation::Sort, TDateOrder::MonthFirst},
};

// Sees only the rows there are, so a kind added last in TKeyKind needs its row added with it.
constexpr bool InKindOrder() {
  for (std::size_t k = 0; k < std::size(Rows); ++k) {
    if (static_cast<std::size_t>(Rows[k].Kind) != k) return false;
  }
  return true;
}
static_assert(InKindOrder(), "a kind's row stands at the kind's place");

}  // namespace

std::span<const TKeyKindRow> KeyKindRows() { return Rows; }

// Indexes without a bounds check: `kind` must be an enumerator that has a row.
const TKeyKindRow& KeyKindRowOf(TKeyKind kind) { return Rows[static_cast<std::size_t>(kind)]; }

std::optional<TKeyKind> KeyKindOfWord(std::string_view word) {
  // Comparing against a string_view matches characters, not pointers, and exactly: "num" finds
  // Number, "Num" finds nothing.
  const auto* row =
      std::find_if(std::begin(Rows), std::end(Rows), [word](const TKeyKindRow& r) { return r.Word == word; });
  if (row == std::end(Rows)) return std::nullopt;
  return row->Kind;
}

}  // namespace lorvane
