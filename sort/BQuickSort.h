#pragma once

#include <cstddef>
#include <cstdint>

#include "sort/StableQuickSortWork.h"
#include "support/Progress.h"

namespace lorvane {

// An item (TItem) is an opaque pointer-sized value that the sort only copies.
//
// TGetItemFunc writes the caller's item at `Index` into `Item`; TSetItemFunc
// stores `Item` at `Index` of the caller's array, `Data` being a reference to
// the sort's own copy of the handle. Their results are ignored.
// TCompareItemFunc compares the caller's item at `Index` with `Item`:
// negative, zero or positive as it orders before, with or after it. Only the
// sign counts.

// Sorts the `Count` items of the array behind `Data` stably, ascending or
// descending, through the three callbacks.
//
// Contract:
// - Refuses (returns false, calls nothing, draws nothing) when `Data` is null,
//   `Count` is below 2 or a callback is missing.
// - Otherwise calls GetItem for every index in order, shuffles with `Count`
//   draws of the process-wide generator, partitions with an explicit stack
//   (smaller part next, no recursion), and finally calls SetItem for every
//   index in order; returns true.
// - CompareItem always gets an initial index, so the caller's array may stay
//   untouched until the final SetItem calls.
// - Ties are decided by initial index in both directions, so equal items keep
//   their order and the result never depends on the shuffle.
// - With a `Progress`, reports how many items have reached their final place
//   (the caller begins the phase, with `Count` as its total); once it is
//   cancelled, stops within moments and returns false without calling
//   SetItem, so the caller's array is as it was.
bool StableQuickSort(void* Data, std::size_t Count, bool Ascending, TGetItemFunc GetItem, TSetItemFunc SetItem,
                     TCompareItemFunc CompareItem, std::int32_t Param, TProgress* Progress = nullptr);

// The same sort with the callbacks fixed when it is compiled, so that they
// are inlined into its loops: for a caller that sorts millions of items.
// Where the machine has two cores and `Count` is 65,536 or more, the two
// parts of a partition are sorted at the same time, so CompareItem must
// then bear being called from two threads at once; GetItem and SetItem
// are still called from the calling thread alone, as is the progress.
template <TGetItemFunc GetItem, TSetItemFunc SetItem, TCompareItemFunc CompareItem>
bool StableQuickSort(void* Data, std::size_t Count, bool Ascending, std::int32_t Param, TProgress* Progress = nullptr) {
  return quicksort::RunStableQuickSort(Data, Count, Ascending,
                                       quicksort::TCallbacksAtCompileTime<GetItem, SetItem, CompareItem>{}, Param,
                                       Progress, /*sideBySide=*/true);
}

// The state of the generator behind the shuffle: 0 at program start, and
// advanced by one step (x × 134775813 + 1 mod 2^32) per draw.
std::uint32_t QuickSortRandomState();

}  // namespace lorvane
