#include "sort/SortKey.h"

namespace lorvane {

std::vector<TSortKey> FilledKeys(const TKeyList& slots) {
  std::vector<TSortKey> keys;
  for (const std::optional<TSortKey>& slot : slots) {
    if (slot) keys.push_back(*slot);
  }
  return keys;
}

std::vector<TSortKey> WholeRowKeys(std::int64_t colCount) {
  std::vector<TSortKey> keys;
  for (std::int64_t column = 0; column < colCount; ++column) keys.push_back({static_cast<std::int32_t>(column)});
  return keys;
}

std::optional<TSortKey> KeyBeyondColumns(std::span<const TSortKey> keys, std::int64_t colCount) {
  for (const TSortKey& key : keys) {
    if (key.Column >= colCount) return key;
  }
  return std::nullopt;
}

}  // namespace lorvane
