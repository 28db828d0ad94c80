#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lorvane {

// What a key compares its fields as; each kind's row in KeyKinds says how.
enum class TKeyKind {
  Text,     // the locale's collation
  Number,   // the number each field starts with (see ReadFieldNumber)
  Natural,  // the locale's collation with runs of digits and Chinese numerals compared by value
  Name,     // the locale's collation of a personal name: surname first (see TCollator::ForNames)
  Name1,    // the same, with a one-character given name before longer ones
  Date,     // a date, year first (see ReadFieldDate)
  DateDmy,  // a date, day first
  DateMdy,  // a date, month first
};

// One sort key: a 0-based column, its direction and what its fields are
// compared as. As it stands it is the command line's default key: the
// first column, ascending, as text.
struct TSortKey {
  std::int32_t Column = 0;
  bool Ascending = true;
  TKeyKind Kind = TKeyKind::Text;
};

// The word for a key's direction where a key is written as words, on the
// command line (2:desc) and in its help and errors: asc or desc.
const char* DirectionWord(bool ascending);
// The direction that `word` names, true for ascending, or nothing.
std::optional<bool> DirectionOfWord(std::string_view word);

// The sort-key dialog's key list: one slot per key row, most significant
// first; a slot may be empty.
using TKeyList = std::vector<std::optional<TSortKey>>;

// The keys of the filled slots, most significant first: what a sort takes.
std::vector<TSortKey> FilledKeys(const TKeyList& slots);

// Every column of a table of `colCount` columns as an ascending text key,
// in order: what compares whole rows.
std::vector<TSortKey> WholeRowKeys(std::int64_t colCount);

// The keys a sort by `keys` of a table of `colCount` columns orders by:
// those keys, or where there are none and repeated rows are to be dropped
// (`unique`), every column in turn, so that only rows equal in every field
// are dropped.
std::vector<TSortKey> KeysOfSort(std::span<const TSortKey> keys, bool unique, std::int64_t colCount);

// How a row orders against another by `keys`, most significant first:
// the first nonzero of `compare(k)`, which compares the two rows' fields of
// key k ascending, turned round for a descending key.
template <typename TCompare>
int CompareByKeys(std::span<const TSortKey> keys, const TCompare& compare) {
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (const int sign = compare(k); sign != 0) return keys[k].Ascending ? sign : -sign;
  }
  return 0;
}

// Whether a row that orders `sign` against the row above it stands out of
// order: before it, or with repeated rows refused (`unique`) equal to it.
inline bool IsOutOfOrder(int sign, bool unique) { return sign < 0 || (sign == 0 && unique); }

// The place of the first filled slot whose column an earlier slot has, or
// nothing: a column may be in only one key.
std::optional<std::size_t> KeyRepeatingAColumn(const TKeyList& slots);

// The first key whose column a table of `colCount` columns does not have,
// or nothing.
std::optional<TSortKey> KeyBeyondColumns(std::span<const TSortKey> keys, std::int64_t colCount);

}  // namespace lorvane
