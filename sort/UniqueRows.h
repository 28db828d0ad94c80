#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "document/Common.h"
#include "sort/ColumnRanks.h"

namespace lorvane {

// Keeps, of each group of neighbours in `order` that are equal on every
// key, the one first in the file (the lowest row of `firstRow`'s table), in
// the group's place: rows are equal where each key's ranks (`ranks`, by a
// row's place in file order, as RankColumn gives them) are the same. The
// rows kept move to the front of `order`, in order; returns how many they
// are. The order before the sort (a sort by another column first) never
// decides which row stays.
std::size_t KeepFirstOfEqualRows(std::span<TOneRow*> order, const TOneRow* firstRow,
                                 std::span<const TColumnRanks> ranks);

}  // namespace lorvane
