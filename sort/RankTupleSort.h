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
// first key's ranks order all the rows, by a stable radix sort; each later
// key then orders only the rows that tie on every key before it, among
// themselves, and is not ranked at all where those rows hold the same
// bytes in its column, or where no rows tie any more: a table of many
// columns sorted by all of them ranks few. The rows must be fewer than 2^32.
//
// Reports, of each key it ranks, most significant first, the Ranking phase
// and then the Sorting phase of the rows it orders, and marks each as a
// step; once `progress` is cancelled it returns false, `order` exactly as it
// was, and on a throw `order` is as it was too.
// Working memory beside the ranks being made: 4 bytes a row for the order
// found so far, 8 more while rows are sorted, and 8 a row for the words of
// a key ranked over its whole column where its ranks and the ties they
// order need more than 32 bits.
//
// `narrowBits` is how many bits of a tie and a rank a 32-bit word takes
// before the words are widened to 64 bits; less than 32 only to try both on
// tables too small to need them.
//
// With `kept` given, rows equal on every key to the row before them (rows
// still tied after the last key) are then dropped, as SortByPasses drops
// them: the rows kept are the first `*kept` of `order`.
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
