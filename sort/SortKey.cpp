/*
 * Converts between the forms a sort's keys take, such as direction words, dialog slots and plain
 * key lists, and finds keys that repeat a column or lie outside the table. The functions share no
 * state.
 */
#include "sort/SortKey.h"

#include <algorithm>

namespace lorvane {

namespace {

constexpr const char* AscendingWord = "asc";
constexpr const char* DescendingWord = "desc";

}  // namespace

const char* DirectionWord(bool ascending) { return ascending ? AscendingWord : DescendingWord; }

// The match is exact, so "Desc" gives nothing.
std::optional<bool> DirectionOfWord(std::string_view word) {
  if (word == AscendingWord) return true;
  if (word == DescendingWord) return false;
  return std::nullopt;
}

std::vector<TSortKey> FilledKeys(const TKeyList& slots) {
  std::vector<TSortKey> keys;
  for (const std::optional<TSortKey>& slot : slots) {
    if (slot) keys.push_back(*slot);
  }
  return keys;
}

std::vector<TSortKey> WholeRowKeys(std::int64_t colCount) {
  std::vector<TSortKey> keys;
  // A negative count cast to size_t would ask for a huge reserve; clamped, it yields no keys.
  keys.reserve(static_cast<std::size_t>(std::max<std::int64_t>(colCount, 0)));
  for (std::int64_t column = 0; column < colCount; ++column) keys.push_back({static_cast<std::int32_t>(column)});
  return keys;
}

std::vector<TSortKey> KeysOfSort(std::span<const TSortKey> keys, bool unique, std::int64_t colCount) {
  if (unique && keys.empty()) return WholeRowKeys(colCount);
  return {keys.begin(), keys.end()};
}

std::optional<std::size_t> KeyRepeatingAColumn(const TKeyList& slots) {
  for (std::size_t j = 1; j < slots.size(); ++j) {
    if (!slots[j]) continue;
    const auto sameColumn = [&](const std::optional<TSortKey>& slot) {
      return slot && slot->Column == slots[j]->Column;
    };
    // Only earlier slots are searched, so the later of two equals is reported, empty slots
    // counted: columns 2, empty, 2 give place 2.
    if (std::any_of(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(j), sameColumn)) return j;
  }
  return std::nullopt;
}

std::optional<TSortKey> KeyBeyondColumns(std::span<const TSortKey> keys, std::int64_t colCount) {
  for (const TSortKey& key : keys) {
    // Columns count from 0, so column 3 is already beyond a table of 3.
    if (key.Column >= colCount) return key;
  }
  return std::nullopt;
}

}  // namespace lorvane
