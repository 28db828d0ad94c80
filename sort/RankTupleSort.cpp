#include "sort/RankTupleSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sort/KeyKinds.h"
#include "sort/KeyOrder.h"
#include "support/LargeAllocator.h"
#include "support/ParallelFor.h"

namespace lorvane {

namespace {

// Bits of the word that one radix pass sorts by: 2,048 counters stay in
// the processor's first cache, and a word of up to 22 bits takes two passes.
constexpr unsigned MaxDigitBits = 11;
// From this many rows on, the one sort makes the collator's tables of cheap
// keys ahead, on another processor; below it a sort may be over before they
// are made, or need none.
constexpr std::size_t TablesAheadRows = std::size_t{1} << 18;
// Rows are sorted in file order's random places once shuffled, so each one's
// word is asked for this many rows before it is needed.
constexpr std::size_t WordsAhead = 16;

// Sorts `rows`, places in `words`, stably by the low `bits` bits of their
// words: a least significant digit first radix sort, one counting pass per
// digit, the counts of every digit taken in one read. Only the places move:
// 4 bytes a row and as many for the spare copy, whatever the words' width.
// Advances `progress` to `rows.size()` over the passes; returns false once
// it is cancelled.
template <typename TWord>
bool RadixSortRows(TLargeVector<std::uint32_t>& rows, const TWord* words, unsigned bits, TProgress* progress) {
  const std::size_t count = rows.size();
  if (bits == 0 || count < 2) return true;
  const unsigned passes = (bits + MaxDigitBits - 1) / MaxDigitBits;
  const unsigned digitBits = (bits + passes - 1) / passes;
  const std::size_t buckets = std::size_t{1} << digitBits;
  const auto mask = static_cast<TWord>(buckets - 1);
  std::vector<std::size_t> starts(passes * buckets, 0);
  for (const std::uint32_t row : rows) {
    const TWord word = words[row];
    for (unsigned pass = 0; pass < passes; ++pass) ++starts[pass * buckets + ((word >> (pass * digitBits)) & mask)];
  }
  TLargeVector<std::uint32_t> spare(count);
  for (unsigned pass = 0; pass < passes; ++pass) {
    std::size_t* start = starts.data() + pass * buckets;
    // A digit that every row shares would move nothing.
    if (std::find(start, start + buckets, count) == start + buckets) {
      std::size_t next = 0;
      for (std::size_t b = 0; b < buckets; ++b) next += std::exchange(start[b], next);
      const unsigned shift = pass * digitBits;
      for (std::size_t i = 0; i < count; ++i) {
        if (i + WordsAhead < count) __builtin_prefetch(&words[rows[i + WordsAhead]]);
        const std::uint32_t row = rows[i];
        spare[start[(words[row] >> shift) & mask]++] = row;
      }
      rows.swap(spare);
    }
    if (!Advance(progress, static_cast<std::int64_t>(count * (pass + 1) / passes))) return false;
  }
  return true;
}

// Every row's key ranks packed into one word, by the row's place in file
// order: the keys folded in from the least significant up, each above the
// ones before, so that comparing words compares the tuples. Words take 32
// bits while the ranks fit, 64 once they do not.
struct TPackedTuples {
  TLargeVector<std::uint32_t> Narrow;
  TLargeVector<std::uint64_t> Wide;
  unsigned Bits = 0;
  bool Dense = false;  // the words are ranks from 0 up with none missing
};

// The rank of each word among the distinct words, by row: the same order in
// as few bits as the count of distinct words needs.
template <typename TWord>
TLargeVector<std::uint32_t> DenseRanks(const TLargeVector<TWord>& words, unsigned bits, unsigned& rankBits) {
  TLargeVector<std::uint32_t> rows(words.size());
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<std::uint32_t>(r);
  RadixSortRows(rows, words.data(), bits, nullptr);
  TLargeVector<std::uint32_t> ranks(words.size());
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && words[rows[i]] != words[rows[i - 1]]) ++rank;
    ranks[rows[i]] = rank;
  }
  rankBits = static_cast<unsigned>(std::bit_width(rank));
  return ranks;
}

void Densify(TPackedTuples& tuples) {
  if (tuples.Dense) return;
  tuples.Narrow = tuples.Wide.empty() ? DenseRanks(tuples.Narrow, tuples.Bits, tuples.Bits)
                                      : DenseRanks(tuples.Wide, tuples.Bits, tuples.Bits);
  TLargeVector<std::uint64_t>().swap(tuples.Wide);
  tuples.Dense = true;
}

// Folds `key`'s ranks in above the tuples so far; where they would take more
// than `narrowBits` (at most 32), the tuples are first replaced by their
// dense ranks, and where they still do, the words are widened to 64 bits (a
// dense rank and a key's rank take 32 bits each at most). Returns false when
// cancelled.
bool FoldKey(TPackedTuples& tuples, const TRowTable& rows, const TSortKey& key, const TCollator& collator,
             unsigned narrowBits, TProgress* progress) {
  TColumnRanks ranks = TKeyOrder(key, collator).Rank(rows, progress);
  if (Cancelled(progress)) return false;
  const auto bits = static_cast<unsigned>(std::bit_width(ranks.Largest));
  if (!key.Ascending) {
    for (std::uint32_t& rank : ranks.Ranks) rank = ranks.Largest - rank;
  }
  if (tuples.Bits == 0) {
    tuples.Narrow = std::move(ranks.Ranks);
    tuples.Bits = bits;
    tuples.Dense = true;
    return true;
  }
  if (tuples.Bits + bits > narrowBits) Densify(tuples);
  const unsigned shift = tuples.Bits;
  if (tuples.Wide.empty() && shift + bits <= narrowBits) {
    for (std::size_t r = 0; r < rows.size(); ++r) tuples.Narrow[r] |= ranks.Ranks[r] << shift;
  } else {
    if (tuples.Wide.empty()) {
      tuples.Wide.assign(tuples.Narrow.begin(), tuples.Narrow.end());
      TLargeVector<std::uint32_t>().swap(tuples.Narrow);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) tuples.Wide[r] |= std::uint64_t{ranks.Ranks[r]} << shift;
  }
  tuples.Bits += bits;
  tuples.Dense = false;
  return true;
}

// Orders `order` by the rows' words, ties in the order they stand; with
// `kept` given, keeps only the first row of each word at its front and
// counts them there. Returns false, `order` as it was, when cancelled.
template <typename TWord>
bool OrderByWords(const TLargeVector<TWord>& words, unsigned bits, const TRowTable& rows, std::span<TOneRow*> order,
                  TProgress* progress, std::size_t* kept) {
  const TOneRow* firstRow = rows.data();
  TLargeVector<std::uint32_t> sorted(order.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<std::uint32_t>(order[i] - firstRow);
  if (!RadixSortRows(sorted, words.data(), bits, progress)) return false;
  std::size_t count = sorted.size();
  if (kept != nullptr) {
    // The rows' words lie in file order, so each is asked for ahead, as in
    // the sort's passes.
    count = 1;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      if (i + WordsAhead < sorted.size()) __builtin_prefetch(&words[sorted[i + WordsAhead]]);
      if (words[sorted[i]] != words[sorted[count - 1]]) {
        sorted[count++] = sorted[i];
      } else if (sorted[i] < sorted[count - 1]) {
        // The row first in the file stands for its group, whatever order the rows came in.
        sorted[count - 1] = sorted[i];
      }
    }
    *kept = count;
  }
  // The order holds the rows as the document's own, to change; the table
  // only lends them out to read.
  auto* rowsToOrder = const_cast<TOneRow*>(firstRow);
  for (std::size_t i = 0; i < count; ++i) order[i] = rowsToOrder + sorted[i];
  return true;
}

// Whether a key of `kind` keys its texts with the cheap tables of the
// sort's collator: a name key's collator shares them; a natural key's
// numeric one keys without them.
bool UsesSortTables(TKeyKind kind) {
  const TKeyKindRow& row = KeyKindRowOf(kind);
  if (row.Reading != TFieldReading::Collated) return false;
  switch (row.Collation) {
    case TKindCollation::Sort:
    case TKindCollation::Names:
    case TKindCollation::NamesSingleFirst: return true;
    case TKindCollation::NumbersByValue: return false;
  }
  return false;
}

}  // namespace

bool SortAtOnce(const TRowTable& rows, std::span<TOneRow*> order, std::span<const TSortKey> keys,
                const TCollator& collator, TProgress* progress, unsigned narrowBits, std::size_t* kept) {
  if (kept != nullptr) *kept = order.size();
  if (order.size() < 2 || keys.empty()) return true;
  // A sort this large of texts all but surely keys them with the collator's
  // cheap tables, which take some tens of milliseconds to make: they are
  // made on the other processor meanwhile, by a copy of the collator, while
  // this one collects the first column's texts. Where no thread starts, they
  // are made on first use, as ever.
  const bool texts =
      std::any_of(keys.begin(), keys.end(), [](const TSortKey& key) { return UsesSortTables(key.Kind); });
  std::optional<TCollator> ahead;
  if (texts && rows.size() >= TablesAheadRows && ProcessorCount() > 1) ahead.emplace(collator);
  TPackedTuples tuples;
  bool folded = true;
  ParallelFor(ahead ? 2 : 1, [&](std::size_t share) {
    if (share == 1) return ahead->PrepareKeyTables();
    for (auto key = keys.rbegin(); folded && key != keys.rend(); ++key) {
      folded = FoldKey(tuples, rows, *key, collator, narrowBits, progress);
      if (folded) MarkStep(progress, "sort column " + std::to_string(key->Column + 1) + ": rank texts");
    }
  });
  if (!folded) return false;
  const std::size_t count = order.size();
  if (!BeginPhase(progress, TPhase::Sorting, static_cast<std::int64_t>(count), keys.front().Column)) return false;
  const bool sorted = tuples.Wide.empty() ? OrderByWords(tuples.Narrow, tuples.Bits, rows, order, progress, kept)
                                          : OrderByWords(tuples.Wide, tuples.Bits, rows, order, progress, kept);
  MarkStep(progress, "sort rows by every key");
  return sorted;
}

bool SortRowOrderAtOnce(TTableDocument& document, std::span<const TSortKey> keys, const TCollator& collator,
                        TProgress* progress, unsigned narrowBits, bool unique) {
  // Rows are named by 32-bit places while sorted, as they are by the ranks:
  // more rows than that would need far more memory than the document alone
  // already takes, so it is reported the same way.
  if (document.Rows().size() > UINT32_MAX) throw std::bad_alloc();
  TRowOrder& order = document.RowOrder();
  const std::span<TOneRow*> part = RowsToSort(document, order);
  const std::vector<TSortKey> sortKeys = KeysOfSort(keys, unique, document.ColCount());
  std::size_t kept = 0;
  if (!SortAtOnce(document.Rows(), part, sortKeys, unique ? collator.ForDuplicates() : collator, progress, narrowBits,
                  unique ? &kept : nullptr)) {
    return false;
  }
  if (unique) document.KeepFirstRows(order.size() - part.size() + kept);
  return true;
}

}  // namespace lorvane
