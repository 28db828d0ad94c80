#include "sort/BQuickSort.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "platform/LargeAllocator.h"

namespace lorvane {

namespace {

constexpr std::uint32_t RandomMultiplier = 134775813u;
constexpr std::uint32_t RandomIncrement = 1u;

// Shared by every sort of the run and never seeded: each run draws the same
// sequence, which keeps a session reproducible.
std::uint32_t RandomState = 0;

// A draw in [0, count): the high half of state × count.
std::size_t Draw(std::size_t count) {
  RandomState = RandomState * RandomMultiplier + RandomIncrement;
  const std::uint64_t state = RandomState;
  const std::uint64_t countHigh = static_cast<std::uint64_t>(count) >> 32;
  const std::uint64_t countLow = static_cast<std::uint64_t>(count) & 0xFFFFFFFFu;
  return static_cast<std::size_t>(state * countHigh + ((state * countLow) >> 32));
}

// How many draws the shuffle makes ahead of its swaps.
constexpr std::size_t ShuffleAhead = 16;
// Steps of the shuffle, and ranges taken off the stack, between two reports.
constexpr std::int64_t SwapsPerReport = 1 << 16;
constexpr std::int64_t RangesPerReport = 1 << 10;

// One call's working state. `TIndex` holds initial indexes and range bounds;
// 32 bits unless the array is larger than that.
template <typename TIndex>
class TStableQuickSort {
 public:
  TStableQuickSort(void* data, std::size_t count, TCompareItemFunc compareItem, std::int32_t param, TProgress* progress)
      : FData(data), FCount(count), FCompareItem(compareItem), FParam(param), FProgress(progress) {}

  // Returns false, leaving the caller's array alone, when cancelled.
  bool Run(bool ascending, TGetItemFunc getItem, TSetItemFunc setItem) {
    FItems.resize(FCount);
    FIndexes.resize(FCount);
    for (std::size_t k = 0; k < FCount; ++k) {
      getItem(FItems[k], FData, k);
      FIndexes[k] = static_cast<TIndex>(k);
    }
    if (!Shuffle() || !SortRanges(ascending)) return false;
    FBounds = {};
    FIndexes = {};
    for (std::size_t k = 0; k < FCount; ++k) setItem(FData, k, FItems[k]);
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
    return FCompareItem(FData, static_cast<std::size_t>(FIndexes[k]), FPivot, FParam);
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
  TCompareItemFunc FCompareItem;
  std::int32_t FParam;
  TProgress* FProgress;
  bool FStopped = false;
  TLargeVector<TItem> FItems;
  TLargeVector<TIndex> FIndexes;
  std::vector<TIndex> FBounds;
  TItem FPivot = nullptr;
  TIndex FPivotIndex = 0;
};

}  // namespace

bool StableQuickSort(void* Data, std::size_t Count, bool Ascending, TGetItemFunc GetItem, TSetItemFunc SetItem,
                     TCompareItemFunc CompareItem, std::int32_t Param, TProgress* Progress) {
  if (Data == nullptr || Count < 2 || GetItem == nullptr || SetItem == nullptr || CompareItem == nullptr) {
    return false;
  }
  if (Count <= std::numeric_limits<std::uint32_t>::max()) {
    return TStableQuickSort<std::uint32_t>(Data, Count, CompareItem, Param, Progress).Run(Ascending, GetItem, SetItem);
  }
  return TStableQuickSort<std::uint64_t>(Data, Count, CompareItem, Param, Progress).Run(Ascending, GetItem, SetItem);
}

std::uint32_t QuickSortRandomState() { return RandomState; }

}  // namespace lorvane
