#pragma once

#include "document/TableDocument.h"
#include "platform/Collator.h"
#include "platform/PhaseLog.h"
#include "platform/Progress.h"
#include "sort/RowSort.h"

namespace lorvane {

// Puts the document's rows in the order SortRowOrder gives them, by one
// sort instead of one pass per key. A stable sort's result is unique: it is
// the order of the rows by the tuple of their keys' ranks, ties kept in the
// order they had, which is what the passes come to as well. The ranks of
// every key are packed into one word per row, the most significant key in
// its highest bits (where they would not fit, the less significant keys'
// tuples are first replaced by their own dense ranks), and the words sorted
// by a stable radix sort.
//
// Same contract as SortRowOrder: a header row stays first; the Ranking
// phase of each key, then one Sorting phase named by the first key's
// column; once `progress` is cancelled it returns false, the order exactly
// as it was, and on a throw the order is as it was too. Working memory
// beside the ranks being made: 8 bytes a row for the packed words, then 16
// (24 where the words need more than 32 bits) while they are sorted.
//
// `wordBits` is how many bits of ranks a word takes before the tuples so far
// are replaced by their dense ranks; at most 64, and less only to try that
// replacement on tables too small to need it.
inline constexpr unsigned TupleWordBits = 64;
bool SortRowOrderAtOnce(TTableDocument& document, const TKeyList& keys, const TCollator& collator,
                        TPhaseLog* phases = nullptr, TProgress* progress = nullptr, unsigned wordBits = TupleWordBits);

}  // namespace lorvane
