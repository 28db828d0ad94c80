#include "sort/RankTupleSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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
  if (bits == 0 || count < 2) return Advance(progress, static_cast<std::int64_t>(count));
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

// A stretch of places in the sorted rows whose rows tie on every key so far.
struct TTie {
  std::uint32_t Begin = 0;
  std::uint32_t End = 0;
};

// The rows of the part being sorted, by their place in file order, in the
// order the keys so far give them, and the stretches of them that those keys
// cannot tell apart, in order. Only there can a later key change anything.
struct TTiedOrder {
  TLargeVector<std::uint32_t> Rows;
  std::vector<TTie> Ties;
};

// Below this many tied rows, a key is ranked among them alone, in less time
// than passes between two reports of progress; from it on, or where they are
// most of the rows, its whole column is ranked, reporting as it goes.
constexpr std::size_t WholeColumnRows = RowsPerReport;

// Whether the rows of `tie` hold the same bytes in `column`: then they tie
// on it whatever the key's kind, and it need not be ranked among them.
bool SameField(const TRowTable& rows, const TLargeVector<std::uint32_t>& sorted, TTie tie, std::int64_t column) {
  const char* first = rows.Fields(sorted[tie.Begin])[column];
  for (std::uint32_t place = tie.Begin + 1; place < tie.End; ++place) {
    if (std::strcmp(rows.Fields(sorted[place])[column], first) != 0) return false;
  }
  return true;
}

// The ranks of `key` among `gathered` rows alone, by their place there: a
// table of just their fields in the key's column, ranked as the column would
// be. Reports the key's Ranking phase itself. Nothing once cancelled.
std::optional<TColumnRanks> RankAmong(const TRowTable& rows, const TLargeVector<std::uint32_t>& gathered,
                                      const TSortKey& key, const TCollator& collator, TProgress* progress) {
  const auto count = static_cast<std::int64_t>(gathered.size());
  if (!BeginPhase(progress, TPhase::Ranking, count, key.Column)) return std::nullopt;
  TRowTable fields;
  fields.Assign(gathered.size(), 1);
  for (std::size_t place = 0; place < gathered.size(); ++place) {
    const char* field = rows.Fields(gathered[place])[key.Column];
    fields.SetRow(place, &field);
  }
  TColumnRanks ranks = TKeyOrder(TSortKey{0, key.Ascending, key.Kind}, collator).Rank(fields);
  if (!Advance(progress, count)) return std::nullopt;
  return ranks;
}

// Sorts the rows of the ties that `differs` marks (`gathered`, in order;
// `everyRow` where those are all the rows, taken out of `tied`) by their
// tie, then by `ranks` (by row, or by place in `gathered` where `byPlace`),
// stably, so that each tie stays in its stretch: one word a row holds both.
// Splits those ties where the ranks differ. Returns false when cancelled.
template <typename TWord>
bool OrderTies(TTiedOrder& tied, const std::vector<bool>& differs, TLargeVector<std::uint32_t> gathered, bool everyRow,
               TColumnRanks& ranks, bool byPlace, bool ascending, TProgress* progress) {
  TLargeVector<TWord> wide;
  TWord* words = nullptr;
  if constexpr (sizeof(TWord) == sizeof(std::uint32_t)) {
    words = ranks.Ranks.data();
  } else {
    wide.resize(ranks.Ranks.size());
    words = wide.data();
  }
  const auto rankBits = static_cast<unsigned>(std::bit_width(ranks.Largest));
  // What the sort moves: the rows themselves, or their places in `gathered`.
  TLargeVector<std::uint32_t> ids;
  if (byPlace) {
    ids.resize(gathered.size());
    for (std::size_t place = 0; place < ids.size(); ++place) ids[place] = static_cast<std::uint32_t>(place);
  } else {
    ids = std::move(gathered);
  }
  std::uint64_t tie = 0;
  std::size_t next = 0;
  for (std::size_t t = 0; t < tied.Ties.size(); ++t) {
    if (!differs[t]) continue;
    for (std::uint32_t place = tied.Ties[t].Begin; place < tied.Ties[t].End; ++place, ++next) {
      const std::uint32_t id = ids[next];
      const std::uint32_t rank = ascending ? ranks.Ranks[id] : ranks.Largest - ranks.Ranks[id];
      words[id] = static_cast<TWord>((tie << rankBits) | rank);
    }
    ++tie;
  }
  const auto tieBits = static_cast<unsigned>(std::bit_width(tie - 1));
  if (!RadixSortRows(ids, words, tieBits + rankBits, progress)) return false;

  std::vector<TTie> ties;
  next = 0;
  for (std::size_t t = 0; t < tied.Ties.size(); ++t) {
    const TTie old = tied.Ties[t];
    if (!differs[t]) {
      ties.push_back(old);
      continue;
    }
    std::uint32_t start = old.Begin;
    for (std::uint32_t place = old.Begin; place < old.End; ++place, ++next) {
      if (place > start && words[ids[next]] != words[ids[next - 1]]) {
        if (place - start > 1) ties.push_back({start, place});
        start = place;
      }
      if (!everyRow) tied.Rows[place] = byPlace ? gathered[ids[next]] : ids[next];
    }
    if (old.End - start > 1) ties.push_back({start, old.End});
  }
  if (everyRow) tied.Rows = std::move(ids);
  tied.Ties = std::move(ties);
  return true;
}

// Orders the rows of each tie by `key`, most significant of the keys not yet
// used, and splits the ties where it tells rows apart. The key is ranked only
// where some tie's rows differ in its column: among those rows, or where they
// are many, over its whole column. Reports the key's Ranking and Sorting
// phases when it is ranked. Returns false when cancelled.
bool OrderByKey(TTiedOrder& tied, const TRowTable& rows, const TSortKey& key, const TCollator& collator,
                unsigned narrowBits, TProgress* progress) {
  std::vector<bool> differs(tied.Ties.size());
  std::size_t count = 0;
  std::size_t tieCount = 0;
  for (std::size_t t = 0; t < tied.Ties.size(); ++t) {
    differs[t] = !SameField(rows, tied.Rows, tied.Ties[t], key.Column);
    if (!differs[t]) continue;
    count += tied.Ties[t].End - tied.Ties[t].Begin;
    ++tieCount;
  }
  if (count == 0) return true;
  const std::size_t total = tied.Rows.size();
  TLargeVector<std::uint32_t> gathered;
  const bool everyRow = count == total;
  if (everyRow) {
    gathered.swap(tied.Rows);
  } else {
    gathered.reserve(count);
    for (std::size_t t = 0; t < tied.Ties.size(); ++t) {
      if (differs[t]) {
        gathered.insert(gathered.end(), tied.Rows.begin() + tied.Ties[t].Begin, tied.Rows.begin() + tied.Ties[t].End);
      }
    }
  }
  const bool byPlace = count < WholeColumnRows && 2 * count <= total;
  std::optional<TColumnRanks> ranks;
  if (byPlace) {
    ranks = RankAmong(rows, gathered, key, collator, progress);
  } else {
    ranks = TKeyOrder(key, collator).Rank(rows, progress);
  }
  if (!ranks || Cancelled(progress)) return false;
  const std::string pass = "sort column " + std::to_string(key.Column + 1);
  MarkStep(progress, pass + ": rank texts");
  if (!BeginPhase(progress, TPhase::Sorting, static_cast<std::int64_t>(count), key.Column)) return false;
  const unsigned bits =
      static_cast<unsigned>(std::bit_width(tieCount - 1)) + static_cast<unsigned>(std::bit_width(ranks->Largest));
  const bool ordered = bits <= narrowBits ? OrderTies<std::uint32_t>(tied, differs, std::move(gathered), everyRow,
                                                                     *ranks, byPlace, key.Ascending, progress)
                                          : OrderTies<std::uint64_t>(tied, differs, std::move(gathered), everyRow,
                                                                     *ranks, byPlace, key.Ascending, progress);
  MarkStep(progress, pass + ": order rows");
  return ordered;
}

// Keeps, of each tie, the row first in the file in its place: the rows kept
// come first in `sorted`. How many they are.
std::size_t KeepFirstOfTies(TTiedOrder& tied) {
  std::size_t kept = 0;
  auto tie = tied.Ties.begin();
  for (std::uint32_t place = 0; place < tied.Rows.size();) {
    if (tie != tied.Ties.end() && place == tie->Begin) {
      // The row first in the file stands for its group, whatever order the rows came in.
      tied.Rows[kept++] = *std::min_element(tied.Rows.begin() + tie->Begin, tied.Rows.begin() + tie->End);
      place = tie->End;
      ++tie;
    } else {
      tied.Rows[kept++] = tied.Rows[place++];
    }
  }
  return kept;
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
  TTiedOrder tied;
  tied.Rows.resize(order.size());
  const TOneRow* firstRow = rows.data();
  for (std::size_t i = 0; i < order.size(); ++i) tied.Rows[i] = static_cast<std::uint32_t>(order[i] - firstRow);
  tied.Ties.push_back({0, static_cast<std::uint32_t>(order.size())});
  bool sorted = true;
  ParallelFor(ahead ? 2 : 1, [&](std::size_t share) {
    if (share == 1) return ahead->PrepareKeyTables();
    for (auto key = keys.begin(); sorted && key != keys.end() && !tied.Ties.empty(); ++key) {
      sorted = OrderByKey(tied, rows, *key, collator, narrowBits, progress);
    }
  });
  if (!sorted) return false;
  const std::size_t count = kept != nullptr ? KeepFirstOfTies(tied) : order.size();
  if (kept != nullptr) *kept = count;
  // The order holds the rows as the document's own, to change; the table
  // only lends them out to read.
  auto* rowsToOrder = const_cast<TOneRow*>(firstRow);
  for (std::size_t i = 0; i < count; ++i) order[i] = rowsToOrder + tied.Rows[i];
  return true;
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
