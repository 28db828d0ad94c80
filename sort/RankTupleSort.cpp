#include "sort/RankTupleSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/LargeAllocator.h"
#include "sort/KeyOrder.h"

namespace lorvane {

namespace {

// Bits of the word that one radix pass sorts by: 2,048 counters stay in
// the processor's first cache, and a word of up to 22 bits takes two passes.
constexpr unsigned MaxDigitBits = 11;

// A row's packed ranks and its place among the document's rows; packed, so
// that 64-bit words take 12 bytes a row rather than 16.
template <typename TWord>
struct [[gnu::packed]] TKeyedRow {
  TWord Word;
  std::uint32_t Row;
};

// Sorts `items` stably by the low `bits` bits of their words: a least
// significant digit first radix sort, one counting pass per digit, the
// counts of every digit taken in one read. Advances `progress` to
// `items.size()` over the passes; returns false once it is cancelled.
template <typename TWord>
bool RadixSort(TLargeVector<TKeyedRow<TWord>>& items, unsigned bits, TProgress* progress) {
  const std::size_t count = items.size();
  if (bits == 0 || count < 2) return true;
  const unsigned passes = (bits + MaxDigitBits - 1) / MaxDigitBits;
  const unsigned digitBits = (bits + passes - 1) / passes;
  const std::size_t buckets = std::size_t{1} << digitBits;
  const auto mask = static_cast<TWord>(buckets - 1);
  std::vector<std::size_t> starts(passes * buckets, 0);
  for (const auto& item : items) {
    for (unsigned pass = 0; pass < passes; ++pass)
      ++starts[pass * buckets + ((item.Word >> (pass * digitBits)) & mask)];
  }
  TLargeVector<TKeyedRow<TWord>> spare(count);
  for (unsigned pass = 0; pass < passes; ++pass) {
    std::size_t* start = starts.data() + pass * buckets;
    // A digit that every row shares would move nothing.
    if (std::find(start, start + buckets, count) == start + buckets) {
      std::size_t next = 0;
      for (std::size_t b = 0; b < buckets; ++b) next += std::exchange(start[b], next);
      const unsigned shift = pass * digitBits;
      for (const auto& item : items) spare[start[(item.Word >> shift) & mask]++] = item;
      items.swap(spare);
    }
    if (!Advance(progress, static_cast<std::int64_t>(count * (pass + 1) / passes))) return false;
  }
  return true;
}

// Every row's key ranks packed into one word, by the row's place in file
// order: the keys folded in from the least significant up, each above the
// ones before, so that comparing words compares the tuples.
struct TPackedTuples {
  TLargeVector<std::uint64_t> Words;
  unsigned Bits = 0;
};

// Replaces each word by its rank among the distinct words: the same order
// in as few bits as the count of distinct tuples needs, at most 32.
void Densify(TPackedTuples& tuples) {
  const std::size_t count = tuples.Words.size();
  TLargeVector<TKeyedRow<std::uint64_t>> items(count);
  for (std::size_t r = 0; r < count; ++r) items[r] = {tuples.Words[r], static_cast<std::uint32_t>(r)};
  RadixSort(items, tuples.Bits, nullptr);
  std::uint64_t rank = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && items[i].Word != items[i - 1].Word) ++rank;
    tuples.Words[items[i].Row] = rank;
  }
  tuples.Bits = static_cast<unsigned>(std::bit_width(rank));
}

// Folds `key`'s ranks in above the tuples so far. Returns false when cancelled.
bool FoldKey(TPackedTuples& tuples, const TRowTable& rows, const TSortKey& key, const TCollator& collator,
             unsigned wordBits, TProgress* progress) {
  const TColumnRanks ranks = TKeyOrder(key.Kind, collator).Rank(rows, key.Column, progress);
  if (Cancelled(progress)) return false;
  const auto bits = static_cast<unsigned>(std::bit_width(ranks.Largest));
  // A dense rank and a key's rank take 32 bits each at most.
  if (tuples.Bits > 0 && tuples.Bits + bits > wordBits) Densify(tuples);
  const unsigned shift = tuples.Bits;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::uint32_t rank = key.Ascending ? ranks.Ranks[r] : ranks.Largest - ranks.Ranks[r];
    tuples.Words[r] |= std::uint64_t{rank} << shift;
  }
  tuples.Bits += bits;
  return true;
}

// Orders `order` from place `first` on by the packed tuples, ties in the
// order they stand, in words of `TWord`. The tuples are used up. Returns
// false, `order` as it was, when cancelled.
template <typename TWord>
bool OrderByTuples(TPackedTuples& tuples, const TRowTable& rows, TRowOrder& order, std::size_t first,
                   TProgress* progress) {
  const std::size_t count = order.size() - first;
  const TOneRow* firstRow = rows.data();
  TLargeVector<TKeyedRow<TWord>> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::uint32_t>(order[first + i] - firstRow);
    items[i] = {static_cast<TWord>(tuples.Words[row]), row};
  }
  const unsigned bits = tuples.Bits;
  tuples.Words = {};
  if (!RadixSort(items, bits, progress)) return false;
  // The order holds the rows as the document's own, to change; Rows() only
  // lends them out to read.
  auto* rowsToOrder = const_cast<TOneRow*>(firstRow);
  for (std::size_t i = 0; i < count; ++i) order[first + i] = rowsToOrder + items[i].Row;
  return true;
}

}  // namespace

bool SortRowOrderAtOnce(TTableDocument& document, const TKeyList& keys, const TCollator& collator, TPhaseLog* phases,
                        TProgress* progress, unsigned wordBits) {
  const TRowTable& rows = document.Rows();
  // Rows are named by 32-bit places while sorted.
  if (rows.size() > UINT32_MAX) return SortRowOrder(document, keys, collator, phases, progress);
  TRowOrder& order = document.RowOrder();
  const std::size_t first = document.HasHeaderRow() ? 1 : 0;
  const auto firstKey = std::find_if(keys.begin(), keys.end(), [](const auto& slot) { return slot.has_value(); });
  if (order.size() < first + 2 || firstKey == keys.end()) return true;

  TPackedTuples tuples{TLargeVector<std::uint64_t>(rows.size(), 0)};
  for (auto slot = keys.rbegin(); slot != keys.rend(); ++slot) {
    if (!slot->has_value()) continue;
    if (!FoldKey(tuples, rows, **slot, collator, wordBits, progress)) return false;
    MarkPhase(phases, "sort column " + std::to_string((*slot)->Column + 1) + ": rank texts");
  }
  const std::size_t count = order.size() - first;
  if (!BeginPhase(progress, TPhase::Sorting, static_cast<std::int64_t>(count), (*firstKey)->Column)) return false;
  const bool sorted = tuples.Bits <= 32 ? OrderByTuples<std::uint32_t>(tuples, rows, order, first, progress)
                                        : OrderByTuples<std::uint64_t>(tuples, rows, order, first, progress);
  MarkPhase(phases, "sort rows by every key");
  return sorted;
}

}  // namespace lorvane
