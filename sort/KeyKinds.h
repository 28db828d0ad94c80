#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "sort/SortKey.h"

namespace lorvane {

// How a kind reads its fields.
enum class TFieldReading {
  Collated,  // as texts, by a collator
  Number,    // the number each field starts with (see ReadFieldNumber)
  Date,      // a date (see ReadFieldDate)
};

// Which collator a collated kind compares with, made from the sort's.
enum class TKindCollation {
  Sort,              // the sort's own
  NumbersByValue,    // runs of digits and Chinese numerals compared by value
  Names,             // personal names, surname first (see TCollator::ForNames)
  NamesSingleFirst,  // the same, a one-character given name first
};

// The order of a date kind's day, month and year.
enum class TDateOrder {
  YearFirst,  // also 2024年3月5日
  DayFirst,
  MonthFirst,
};

// Everything a key kind is, in one row: the command line reads and lists
// its word and help from here, the window lists the kinds in this order,
// and the sort reads its fields as the row says.
struct TKeyKindRow {
  TKeyKind Kind;
  const char* Word;  // in a key on the command line: 2:desc:num
  const char* Help;  // what it compares, in brackets after its word in the help
  TFieldReading Reading;
  TKindCollation Collation;  // with Collated
  TDateOrder DateOrder;      // with Date
};

// Every kind, in the order the help and the window list them, the default first.
std::span<const TKeyKindRow> KeyKindRows();

// The row of `kind`.
const TKeyKindRow& KeyKindRowOf(TKeyKind kind);

// The kind whose word is `word`, or nothing.
std::optional<TKeyKind> KeyKindOfWord(std::string_view word);

// Whether `kind` compares its fields with the collator.
inline bool IsCollatedKind(TKeyKind kind) { return KeyKindRowOf(kind).Reading == TFieldReading::Collated; }

}  // namespace lorvane
