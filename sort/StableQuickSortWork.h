#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/LargeAllocator.h"
#include "platform/Progress.h"

namespace lorvane {

// The item type and callback signatures of StableQuickSort.
using TItem = void*;
using TGetItemFunc = bool (*)(TItem& Item, void* Data, std::size_t Index);
using TSetItemFunc = bool (*)(void*& Data, std::size_t Index, TItem Item);
using TCompareItemFunc = std::int32_t (*)(void* Data, std::size_t Index, TItem Item, std::int32_t Param);

namespace quicksort {

// A draw in [0, count) from the process-wide generator behind the shuffle.
std::size_t Draw(std::size_t count);

// Callbacks known only when the sort runs.
struct TCallbacksAtRunTime {
  TGetItemFunc GetItem;
  TSetItemFunc SetItem;
  TCompareItemFunc CompareItem;
  bool Get(TItem& item, void* data, std::size_t index) const { return GetItem(item, data, index); }
  bool Set(void*& data, std::size_t index, TItem item) const { return SetItem(data, index, item); }
  std::int32_t Compare(void* data, std::size_t index, TItem item, std::int32_t param) const {
    return CompareItem(data, index, item, param);
  }
};

// Callbacks fixed when the sort is compiled, so that they can be inlined
// into its loops.
template <TGetItemFunc GetItem, TSetItemFunc SetItem, TCompareItemFunc CompareItem>
struct TCallbacksAtCompileTime {
  static bool Get(TItem& item, void* data, std::size_t index) { return GetItem(item, data, index); }
  static bool Set(void*& data, std::size_t index, TItem item) { return SetItem(data, index, item); }
  static std::int32_t Compare(void* data, std::size_t index, TItem item, std::int32_t param) {
    return CompareItem(data, index, item, param);
  }
};

// How many draws the shuffle makes ahead of its swaps.
constexpr std::size_t ShuffleAhead = 16;
// Steps of the shuffle, and ranges taken off the stack, between two reports.
constexpr std::int64_t SwapsPerReport = 1 << 16;
constexpr std::int64_t RangesPerReport = 1 << 10;

// One call's working state. `TIndex` holds initial indexes and range bounds;
// 32 bits unless the array is larger than that.
template <typename TIndex, typename TCallbacks>
class TStableQuickSort {
 public:
  TStableQuickSort(void* data, std::size_t count, TCallbacks callbacks, std::int32_t param, TProgress* progress)
      : FData(data), FCount(count), FCallbacks(callbacks), FParam(param), FProgress(progress) {}

  // Returns false, leaving the caller's array alone, when cancelled.
  bool Run(bool ascending) {
    FItems.resize(FCount);
    FIndexes.resize(FCount);
    for (std::size_t k = 0; k < FCount; ++k) {
      FCallbacks.Get(FItems[k], FData, k);
      FIndexes[k] = static_cast<TIndex>(k);
    }
    if (!Shuffle() || !SortRanges(ascending)) return false;
    FBounds = {};
    FIndexes = {};
    for (std::size_t k = 0; k < FCount; ++k) FCallbacks.Set(FData, k, FItems[k]);
    Advance(FProgress, static_cast<std::int64_t>(FCount));
    return true;
  }

 private:
  // The draws are made a few swaps ahead, in the same sequence, so that the
  // slots they pick are fetched from memory while earlier swaps run: on
  // millions of items every pick is a cache miss.
  bool Shuffle() {
    std::array<std::size_t, ShuffleAhead> upcoming{};
    const std::size_t ahead = std::min(ShuffleAhead, FCount);
    for (std::size_t n = 0; n < ahead; ++n) upcoming[n] = DrawAndFetch();
    TProgressTicker ticker(FProgress, SwapsPerReport);
    for (std::size_t n = 0; n < FCount; ++n) {
      const std::size_t r = upcoming[n % ShuffleAhead];
      if (n + ahead < FCount) upcoming[n % ShuffleAhead] = DrawAndFetch();
      std::swap(FItems[r], FItems[0]);
      std::swap(FIndexes[r], FIndexes[0]);
      if (!ticker.Tick(0)) return false;
    }
    return true;
  }

  std::size_t DrawAndFetch() {
    const std::size_t r = Draw(FCount);
    __builtin_prefetch(&FItems[r], 1);
    __builtin_prefetch(&FIndexes[r], 1);
    return r;
  }

  void Push(TIndex low, TIndex high) {
    FBounds.push_back(low);
    FBounds.push_back(high);
  }

  // Every range taken off the stack puts one item in its final place: the
  // pivot, or the range's only item. That count is the progress reported.
  bool SortRanges(bool ascending) {
    Push(0, static_cast<TIndex>(FCount - 1));
    TProgressTicker ticker(FProgress, RangesPerReport);
    std::int64_t placed = 0;
    while (!FBounds.empty()) {
      const TIndex high = FBounds.back();
      FBounds.pop_back();
      const TIndex low = FBounds.back();
      FBounds.pop_back();
      if (!ticker.Tick(++placed)) return false;
      if (low >= high) continue;
      const TIndex m = ascending ? PartitionAscending(low, high) : PartitionDescending(low, high);
      if (FStopped) return false;
      // The smaller part goes on last, so it is taken next and the stack
      // stays logarithmic; with equal parts the left one is taken next.
      if (m - low > high - m) {
        Push(low, m - 1);
        if (m < high) Push(m + 1, high);
      } else {
        Push(m + 1, high);
        if (m > low) Push(low, m - 1);
      }
    }
    return true;
  }

  std::int32_t CompareWithPivot(TIndex k) const {
    return FCallbacks.Compare(FData, static_cast<std::size_t>(FIndexes[k]), FPivot, FParam);
  }
  // Ties between equal items go by initial index, in both directions.
  bool OrdersBeforePivot(TIndex k) const {
    const std::int32_t c = CompareWithPivot(k);
    return c < 0 || (c == 0 && FIndexes[k] < FPivotIndex);
  }
  bool OrdersAfterPivot(TIndex k) const {
    const std::int32_t c = CompareWithPivot(k);
    return c > 0 || (c == 0 && FIndexes[k] > FPivotIndex);
  }
  // Descending: larger items first, ties still in initial order.
  bool GoesBeforePivotDescending(TIndex k) const {
    const std::int32_t c = CompareWithPivot(k);
    return c > 0 || (c == 0 && FIndexes[k] < FPivotIndex);
  }
  bool GoesAfterPivotDescending(TIndex k) const {
    const std::int32_t c = CompareWithPivot(k);
    return c < 0 || (c == 0 && FIndexes[k] > FPivotIndex);
  }

  // The first ranges span millions of items, so a cancel is looked for
  // inside them too; the working arrays are then simply dropped.
  bool StopRequested() {
    FStopped = Cancelled(FProgress);
    return FStopped;
  }

  void Move(TIndex from, TIndex to) {
    FItems[to] = FItems[from];
    FIndexes[to] = FIndexes[from];
  }

  void TakePivot(TIndex k) {
    FPivot = FItems[k];
    FPivotIndex = FIndexes[k];
  }

  void PlacePivot(TIndex k) {
    FItems[k] = FPivot;
    FIndexes[k] = FPivotIndex;
  }

  // The pivot is the range's first item; the scan from the right goes first.
  TIndex PartitionAscending(TIndex low, TIndex high) {
    TakePivot(low);
    TIndex i = low;
    TIndex j = high;
    for (;;) {
      while (j != i && !OrdersBeforePivot(j)) --j;
      if (j != i) Move(j, i++);
      while (i != j && !OrdersAfterPivot(i)) ++i;
      if (i != j) Move(i, j--);
      if (j <= i || StopRequested()) break;
    }
    if (i != low) PlacePivot(i);
    return i;
  }

  // The pivot is the range's last item; the scan from the left goes first.
  TIndex PartitionDescending(TIndex low, TIndex high) {
    TakePivot(high);
    TIndex i = low;
    TIndex j = high;
    for (;;) {
      while (i != j && !GoesAfterPivotDescending(i)) ++i;
      if (i != j) Move(i, j--);
      while (i != j && !GoesBeforePivotDescending(j)) --j;
      if (i != j) Move(j, i++);
      if (i >= j || StopRequested()) break;
    }
    if (j != high) PlacePivot(j);
    return j;
  }

  void* FData;
  std::size_t FCount;
  TCallbacks FCallbacks;
  std::int32_t FParam;
  TProgress* FProgress;
  bool FStopped = false;
  TLargeVector<TItem> FItems;
  TLargeVector<TIndex> FIndexes;
  std::vector<TIndex> FBounds;
  TItem FPivot = nullptr;
  TIndex FPivotIndex = 0;
};

// The checks and the choice of index width that every form of the sort
// shares; see StableQuickSort.
template <typename TCallbacks>
bool RunStableQuickSort(void* data, std::size_t count, bool ascending, TCallbacks callbacks, std::int32_t param,
                        TProgress* progress) {
  if (data == nullptr || count < 2) return false;
  if (count <= UINT32_MAX) {
    return TStableQuickSort<std::uint32_t, TCallbacks>(data, count, callbacks, param, progress).Run(ascending);
  }
  return TStableQuickSort<std::uint64_t, TCallbacks>(data, count, callbacks, param, progress).Run(ascending);
}

}  // namespace quicksort

}  // namespace lorvane
