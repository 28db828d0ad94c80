#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lorvane {

// What a key compares its fields as.
enum class TKeyKind {
  Text,     // the locale's collation
  Number,   // the number each field starts with (see ReadFieldNumber)
  Natural,  // the locale's collation with runs of digits compared by value
};

// One sort key: a 0-based column, its direction and what its fields are
// compared as.
struct TSortKey {
  std::int32_t Column = 0;
  bool Ascending = true;
  TKeyKind Kind = TKeyKind::Text;
};

// The sort-key dialog's key list: one slot per key row, most significant
// first; a slot may be empty.
using TKeyList = std::vector<std::optional<TSortKey>>;

// The keys of the filled slots, most significant first: what a sort takes.
std::vector<TSortKey> FilledKeys(const TKeyList& slots);

// The first key whose column a table of `colCount` columns does not have,
// or nothing.
std::optional<TSortKey> KeyBeyondColumns(std::span<const TSortKey> keys, std::int64_t colCount);

}  // namespace lorvane
