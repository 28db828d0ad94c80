#include "sort/ColumnRanks.h"

#include "sort/DistinctTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <string_view>

namespace lorvane {

namespace {

// A first guess at how often a column's values repeat, to size the table.
constexpr std::size_t ExpectedRepeats = 16;
constexpr std::int64_t RowsPerReport = 1 << 16;
constexpr std::int64_t TextsPerReport = 1 << 12;

// The collation keys of the distinct texts, back to back.
struct TKeyArena {
  std::vector<std::uint8_t> Bytes;
  std::vector<std::size_t> Offsets;  // one per text, plus the end

  // Bytewise order of two texts' keys, the shorter first on a common prefix.
  int Compare(std::uint32_t a, std::uint32_t b) const {
    const std::size_t lengthA = Offsets[a + 1] - Offsets[a];
    const std::size_t lengthB = Offsets[b + 1] - Offsets[b];
    const int common = std::memcmp(Bytes.data() + Offsets[a], Bytes.data() + Offsets[b], std::min(lengthA, lengthB));
    if (common != 0) return common;
    return (lengthA > lengthB) - (lengthA < lengthB);
  }
};

}  // namespace

TColumnRanks RankColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator,
                        TProgress* progress) {
  // Ranks are 32-bit: more rows than that would need far more memory than
  // the document alone already takes, so it is reported the same way.
  if (rows.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto rowCount = static_cast<std::int64_t>(rows.size());
  if (!BeginPhase(progress, TPhase::Ranking, 2 * rowCount, static_cast<std::int32_t>(column))) return {};

  // Give every distinct text an id, in order of first appearance.
  TLargeVector<std::uint32_t> ranks(rows.size());
  std::vector<std::string_view> texts;
  {
    TDistinctTexts distinct(rows.size() / ExpectedRepeats);
    TProgressTicker ticker(progress, RowsPerReport);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ranks[r] = distinct.IdOf(rows[r].Fields[column]);
      if (!ticker.Tick(static_cast<std::int64_t>(r))) return {};
    }
    texts = distinct.TakeTexts();
  }

  TKeyArena keys;
  keys.Offsets.reserve(texts.size() + 1);
  keys.Offsets.push_back(0);
  TProgressTicker ticker(progress, TextsPerReport);
  const auto textCount = static_cast<std::int64_t>(texts.size());
  for (std::int64_t k = 0; k < textCount; ++k) {
    collator.AppendSortKey(texts[static_cast<std::size_t>(k)], keys.Bytes);
    keys.Offsets.push_back(keys.Bytes.size());
    if (!ticker.Tick(rowCount + rowCount / textCount * k)) return {};
  }

  std::vector<std::uint32_t> byKey(texts.size());
  std::iota(byKey.begin(), byKey.end(), 0u);
  std::sort(byKey.begin(), byKey.end(), [&keys](std::uint32_t a, std::uint32_t b) { return keys.Compare(a, b) < 0; });

  // Texts the collator finds equal share a rank.
  std::vector<std::uint32_t> rankOfId(texts.size());
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && keys.Compare(byKey[k], byKey[k - 1]) != 0) ++rank;
    rankOfId[byKey[k]] = rank;
  }
  for (std::uint32_t& entry : ranks) entry = rankOfId[entry];
  Advance(progress, 2 * rowCount);
  return {std::move(ranks), rank};
}

}  // namespace lorvane
