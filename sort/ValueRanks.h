#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Common.h"
#include "sort/ColumnRanks.h"
#include "sort/DistinctTexts.h"
#include "support/Progress.h"

namespace lorvane {

// Ranking a column by a value read from each field (a number, a date)
// rather than by collation: each distinct text is read once.

// Entry r is the rank of rows[r]'s field `column` by the values `read`
// gives the texts, ordered by `compare` (negative, zero or positive): equal
// values share a rank, from 0 up. Reports the Ranking phase; nothing once
// `progress` is cancelled.
template <typename TRead, typename TCompare>
TColumnRanks RankColumnByValue(const TRowTable& rows, std::int64_t column, TProgress* progress, TRead read,
                               TCompare compare) {
  const auto rowCount = static_cast<std::int64_t>(rows.size());
  if (!BeginPhase(progress, TPhase::Ranking, rowCount, static_cast<std::int32_t>(column))) return {};

  std::optional<TColumnTexts> collected = CollectColumnTexts(rows, column, progress);
  if (!collected) return {};
  TLargeVector<std::uint32_t> ranks = std::move(collected->TextOfRow);
  std::vector<decltype(read(std::string_view()))> values;
  values.reserve(collected->Texts.size());
  for (const std::string_view text : collected->Texts) values.push_back(read(text));
  collected.reset();

  std::vector<std::uint32_t> byValue(values.size());
  std::iota(byValue.begin(), byValue.end(), 0u);
  std::sort(byValue.begin(), byValue.end(),
            [&](std::uint32_t a, std::uint32_t b) { return compare(values[a], values[b]) < 0; });

  std::vector<std::uint32_t> rankOfId(values.size());
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < byValue.size(); ++k) {
    if (k > 0 && compare(values[byValue[k]], values[byValue[k - 1]]) != 0) ++rank;
    rankOfId[byValue[k]] = rank;
  }
  for (std::uint32_t& entry : ranks) entry = rankOfId[entry];
  Advance(progress, rowCount);
  return {std::move(ranks), rank};
}

// The keys of a column's distinct texts that `appendKey(text, key)` gives:
// bytes that order the texts' values bytewise.
template <typename TAppendKey>
TColumnKeys KeyColumnByValue(const TRowTable& rows, std::int64_t column, TAppendKey appendKey) {
  std::optional<TColumnTexts> collected = CollectColumnTexts(rows, column, nullptr);
  TColumnKeys keys;
  keys.TextOfRow = std::move(collected->TextOfRow);
  std::string key;
  keys.Offsets.push_back(0);
  for (const std::string_view text : collected->Texts) {
    key.clear();
    appendKey(text, key);
    keys.Bytes.insert(keys.Bytes.end(), key.begin(), key.end());
    keys.Offsets.push_back(keys.Bytes.size());
  }
  return keys;
}

}  // namespace lorvane
