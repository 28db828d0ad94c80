#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "document/Common.h"
#include "sort/ColumnRanks.h"

namespace lorvane {

// Keeps, of each group of neighbours in `order` that are equal on every
// key, the first: a row is dropped where each key's ranks (`ranks`, by a
// row's place in file order, as RankColumn gives them) are those of the
// row before it. The rows kept move to the front of `order`, in order;
// returns how many they are. After a stable sort the first of a group is
// the first of it in the file.
std::size_t KeepFirstOfEqualRows(std::span<TOneRow*> order, const TOneRow* firstRow,
                                 std::span<const TColumnRanks> ranks);

}  // namespace lorvane
