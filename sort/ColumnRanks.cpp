#include "sort/ColumnRanks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string_view>

#include "sort/DistinctTexts.h"

namespace lorvane {

namespace {

// A first guess at how often a column's values repeat, to size the table.
constexpr std::size_t ExpectedRepeats = 16;
constexpr std::size_t PrefixBytes = sizeof(std::uint64_t);
constexpr std::int64_t RowsPerReport = 1 << 16;
// Keys are made this many texts at a time, each batch on every processor,
// with a report and a look for a cancel between batches.
constexpr std::size_t TextsPerBatch = std::size_t{1} << 16;

// A text's place in the sort of the keys: the key's first bytes as one
// number, which decides most comparisons without a look at the key itself.
struct TKeyedText {
  std::uint64_t Prefix = 0;
  std::uint32_t Id = 0;
};

// The first bytes of a key as a number that orders as they do bytewise; a
// shorter key is padded with zero bytes, which keeps shorter-first order.
std::uint64_t KeyPrefix(const std::uint8_t* key, std::size_t length) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < PrefixBytes; ++i) prefix = prefix << 8 | (i < length ? key[i] : 0u);
  return prefix;
}

}  // namespace

int TColumnKeys::Compare(std::uint32_t a, std::uint32_t b) const {
  const std::size_t lengthA = Offsets[a + 1] - Offsets[a];
  const std::size_t lengthB = Offsets[b + 1] - Offsets[b];
  const int common = std::memcmp(Bytes.data() + Offsets[a], Bytes.data() + Offsets[b], std::min(lengthA, lengthB));
  if (common != 0) return common;
  return (lengthA > lengthB) - (lengthA < lengthB);
}

TColumnKeys KeyColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator, TProgress* progress) {
  // Ids are 32-bit: more rows than that would need far more memory than
  // the document alone already takes, so it is reported the same way.
  if (rows.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto rowCount = static_cast<std::int64_t>(rows.size());
  if (!BeginPhase(progress, TPhase::Ranking, 2 * rowCount, static_cast<std::int32_t>(column))) return {};

  TColumnKeys keys;
  keys.TextOfRow.resize(rows.size());
  std::vector<std::string_view> texts;
  {
    TDistinctTexts distinct(rows.size() / ExpectedRepeats);
    TProgressTicker ticker(progress, RowsPerReport);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      keys.TextOfRow[r] = distinct.IdOf(rows[r].Fields[column]);
      if (!ticker.Tick(static_cast<std::int64_t>(r))) return {};
    }
    texts = distinct.TakeTexts();
  }
  keys.Offsets.reserve(texts.size() + 1);
  keys.Offsets.push_back(0);
  for (std::size_t first = 0; first < texts.size(); first += TextsPerBatch) {
    const std::size_t count = std::min(TextsPerBatch, texts.size() - first);
    collator.AppendSortKeys(std::span(texts).subspan(first, count), keys.Bytes, keys.Offsets);
    const auto done = static_cast<double>(first + count) / static_cast<double>(texts.size());
    if (!Advance(progress, rowCount + static_cast<std::int64_t>(done * static_cast<double>(rowCount)))) return {};
  }
  for (std::uint32_t id = 0; id < texts.size(); ++id) keys.AllKeyed = keys.AllKeyed && keys.Keyed(id);
  if (!keys.AllKeyed) keys.Texts = std::move(texts);
  return keys;
}

TColumnRanks RankColumn(TColumnKeys keys, const TCollator& collator) {
  const std::size_t textCount = keys.Offsets.size() - 1;
  std::vector<TKeyedText> byKey(textCount);
  for (std::uint32_t id = 0; id < textCount; ++id) {
    byKey[id] = {KeyPrefix(keys.Bytes.data() + keys.Offsets[id], keys.Offsets[id + 1] - keys.Offsets[id]), id};
  }
  const auto compare = [&keys, &collator](const TKeyedText& a, const TKeyedText& b) {
    if (!keys.AllKeyed && (!keys.Keyed(a.Id) || !keys.Keyed(b.Id))) {
      return collator.Compare(keys.Texts[a.Id], keys.Texts[b.Id]);
    }
    if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix ? -1 : 1;
    return keys.Compare(a.Id, b.Id);
  };
  std::sort(byKey.begin(), byKey.end(),
            [&compare](const TKeyedText& a, const TKeyedText& b) { return compare(a, b) < 0; });

  // Texts the collator finds equal share a rank.
  std::vector<std::uint32_t> rankOfId(textCount);
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && compare(byKey[k], byKey[k - 1]) != 0) ++rank;
    rankOfId[byKey[k].Id] = rank;
  }
  TLargeVector<std::uint32_t> ranks = std::move(keys.TextOfRow);
  for (std::uint32_t& entry : ranks) entry = rankOfId[entry];
  return {std::move(ranks), rank};
}

TColumnRanks RankColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator, TProgress* progress) {
  TColumnKeys keys = KeyColumn(rows, column, collator, progress);
  if (Cancelled(progress)) return {};
  return RankColumn(std::move(keys), collator);
}

}  // namespace lorvane
