#pragma once

#include <span>

#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "sort/RowSort.h"
#include "support/Progress.h"

namespace lorvane {

// Sorts `order`, places in `rows`, to the order SortByPasses gives it, by
// one sort instead of one pass per key. A stable sort's result is unique:
// it is the order of the rows by the tuple of their keys' ranks, ties kept
// in the order they had, which is what the passes come to as well. The
// ranks of every key are packed into one word per row, the most
// significant key in its highest bits, and the rows sorted by their words
// with a stable radix sort. The rows must be fewer than 2^32.
//
// Reports the Ranking phase of each key, then one Sorting phase named by
// the first key's column, and marks each as a step; once `progress` is
// cancelled it returns false, `order` exactly as it was, and on a throw
// `order` is as it was too.
// Working memory beside the ranks being made: 4 bytes a row for the words
// (8 where the ranks need more than 32 bits even once the tuples of the
// less significant keys are replaced by their dense ranks), and 8 more
// while the rows are sorted.
//
// `narrowBits` is how many bits of ranks a 32-bit word takes before the
// tuples are replaced by their dense ranks, and then widened; less than 32
// only to try both on tables too small to need them.
//
// With `kept` given, rows equal on every key to the row before them (equal
// words) are then dropped, as SortByPasses drops them: the rows kept are
// the first `*kept` of `order`.
inline constexpr unsigned TupleNarrowBits = 32;
bool SortAtOnce(const TRowTable& rows, std::span<TOneRow*> order, std::span<const TSortKey> keys,
                const TCollator& collator, TProgress* progress = nullptr, unsigned narrowBits = TupleNarrowBits,
                std::size_t* kept = nullptr);

// Puts the document's rows in the order SortRowOrder gives them, by
// SortAtOnce: a header row stays first. Same contract as SortRowOrder,
// `unique` included.
bool SortRowOrderAtOnce(TTableDocument& document, std::span<const TSortKey> keys, const TCollator& collator,
                        TProgress* progress = nullptr, unsigned narrowBits = TupleNarrowBits, bool unique = false);

}  // namespace lorvane
