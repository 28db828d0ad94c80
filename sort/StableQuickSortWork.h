#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "support/LargeAllocator.h"
#include "support/ParallelFor.h"
#include "support/Progress.h"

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
// Sorts of at least this many items partition on two cores: below it a
// second thread costs more than it saves.
constexpr std::size_t SideBySideItems = std::size_t{1} << 16;
// Ranges of at least this many items are offered to either core; smaller
// ones are sorted by the core that made them.
constexpr std::size_t SharedRangeItems = std::size_t{1} << 14;
// How often a core waiting for ranges reports the other's progress.
constexpr std::chrono::milliseconds WaitReportInterval{50};

// One call's working state. `TIndex` holds initial indexes and range bounds;
// 32 bits unless the array is larger than that.
//
// Every range is partitioned by its own items alone, so its two parts may
// be sorted in any order, or at the same time on two cores, and the result
// is the same. With `sideBySide` (and enough items), ranges of
// SharedRangeItems or more go to a pool that a second thread takes from
// too; the calling thread alone reports progress.
template <typename TIndex, typename TCallbacks>
class TStableQuickSort {
 public:
  TStableQuickSort(void* data, std::size_t count, TCallbacks callbacks, std::int32_t param, TProgress* progress,
                   bool sideBySide)
      : FData(data),
        FCount(count),
        FCallbacks(callbacks),
        FParam(param),
        FProgress(progress),
        FSideBySide(sideBySide && count >= SideBySideItems && ProcessorCount() > 1) {}

  // Returns false, leaving the caller's array alone, when cancelled.
  bool Run(bool ascending) {
    FItems.resize(FCount);
    FIndexes.resize(FCount);
    for (std::size_t k = 0; k < FCount; ++k) {
      FCallbacks.Get(FItems[k], FData, k);
      FIndexes[k] = static_cast<TIndex>(k);
    }
    if (!Shuffle() || !SortRanges(ascending)) return false;
    // Handed back before the caller's array is written: assigning {} would
    // keep the capacity.
    TLargeVector<TIndex>().swap(FIndexes);
    for (std::size_t k = 0; k < FCount; ++k) FCallbacks.Set(FData, k, FItems[k]);
    Advance(FProgress, static_cast<std::int64_t>(FCount));
    return true;
  }

 private:
  // What one core works with: the ranges it is to sort, the pivot of the
  // one it partitions, and the items it has placed since it last counted
  // them in FPlaced.
  struct TWorker {
    std::vector<TIndex> Bounds;
    TItem Pivot = nullptr;
    TIndex PivotIndex = 0;
    std::int64_t Placed = 0;
    bool Reports = false;
    bool Busy = false;  // counted in FBusy
  };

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

  static void Push(TWorker& worker, TIndex low, TIndex high) {
    worker.Bounds.push_back(low);
    worker.Bounds.push_back(high);
  }

  // A range for either core where it is large and a second core works;
  // else one for `worker` itself.
  void Offer(TWorker& worker, TIndex low, TIndex high) {
    if (!FSideBySide || static_cast<std::size_t>(high - low) + 1 < SharedRangeItems) return Push(worker, low, high);
    {
      const std::lock_guard lock(FPoolMutex);
      FPool.push_back(low);
      FPool.push_back(high);
    }
    FPoolChanged.notify_one();
  }

  bool SortRanges(bool ascending) {
    TWorker main;
    main.Reports = true;
    main.Busy = true;
    Push(main, 0, static_cast<TIndex>(FCount - 1));
    if (!FSideBySide) {
      SortWorkerRanges(main, ascending);
      return !Stopping();
    }
    // Where no thread can be started, the calling one sorts every range.
    TWorker second;
    ParallelFor(2, [&](std::size_t share) { SortWorkerRangesOrStop(share == 0 ? main : second, ascending); });
    return !Stopping();
  }

  // A core that fails (out of memory for its stack of ranges) stops the
  // other, which would otherwise wait for ranges from it for ever.
  void SortWorkerRangesOrStop(TWorker& worker, bool ascending) {
    try {
      SortWorkerRanges(worker, ascending);
    } catch (...) {
      Stop();
      throw;
    }
  }

  // Every range taken off a stack puts one item in its final place: the
  // pivot, or the range's only item. That count is the progress reported.
  // Sorts the worker's ranges and those it takes from the pool until none
  // is left anywhere, or the sort is stopped.
  void SortWorkerRanges(TWorker& worker, bool ascending) {
    std::int64_t untilCount = RangesPerReport;
    while (!Stopping()) {
      if (worker.Bounds.empty() && !TakeFromPool(worker)) break;
      const TIndex high = worker.Bounds.back();
      worker.Bounds.pop_back();
      const TIndex low = worker.Bounds.back();
      worker.Bounds.pop_back();
      ++worker.Placed;
      if (--untilCount == 0) {
        untilCount = RangesPerReport;
        Count(worker);
      }
      if (low >= high) continue;
      const TIndex m = ascending ? PartitionAscending(worker, low, high) : PartitionDescending(worker, low, high);
      if (Stopping()) break;
      // The smaller part goes on last, so it is taken next and the stack
      // stays logarithmic; with equal parts the left one is taken next.
      if (m - low > high - m) {
        Offer(worker, low, m - 1);
        if (m < high) Offer(worker, m + 1, high);
      } else {
        Offer(worker, m + 1, high);
        if (m > low) Offer(worker, low, m - 1);
      }
    }
    Count(worker);
  }

  // Adds the worker's placed items to the count and, on the calling
  // thread, reports it; a cancel seen there stops both cores.
  void Count(TWorker& worker) {
    FPlaced.fetch_add(worker.Placed, std::memory_order_relaxed);
    worker.Placed = 0;
    if (worker.Reports && !Advance(FProgress, FPlaced.load(std::memory_order_relaxed))) Stop();
  }

  // Moves a range from the pool to `worker`, waiting while the other core
  // may still offer one. False once every range is sorted or the sort stops.
  bool TakeFromPool(TWorker& worker) {
    if (!FSideBySide) return false;
    std::unique_lock lock(FPoolMutex);
    if (worker.Busy) --FBusy;
    worker.Busy = false;
    while (FPool.empty() && FBusy > 0 && !Stopping()) {
      if (!worker.Reports) {
        FPoolChanged.wait(lock);
        continue;
      }
      FPoolChanged.wait_for(lock, WaitReportInterval);
      lock.unlock();
      Count(worker);
      lock.lock();
    }
    if (FPool.empty() || Stopping()) {
      // Wakes the other core, which may be waiting for a range that will not come.
      FPoolChanged.notify_all();
      return false;
    }
    ++FBusy;
    worker.Busy = true;
    const TIndex high = FPool.back();
    FPool.pop_back();
    const TIndex low = FPool.back();
    FPool.pop_back();
    Push(worker, low, high);
    return true;
  }

  bool Stopping() const { return FStopped.load(std::memory_order_relaxed); }
  // Taking the lock orders the flag before the wake-up, so that a core
  // about to wait for a range sees one or the other. Never called with the
  // lock held.
  void Stop() {
    {
      const std::lock_guard lock(FPoolMutex);
      FStopped.store(true, std::memory_order_relaxed);
    }
    FPoolChanged.notify_all();
  }

  std::int32_t CompareWithPivot(const TWorker& worker, TIndex k) const {
    return FCallbacks.Compare(FData, static_cast<std::size_t>(FIndexes[k]), worker.Pivot, FParam);
  }
  // Ties between equal items go by initial index, in both directions.
  bool OrdersBeforePivot(const TWorker& worker, TIndex k) const {
    const std::int32_t c = CompareWithPivot(worker, k);
    return c < 0 || (c == 0 && FIndexes[k] < worker.PivotIndex);
  }
  bool OrdersAfterPivot(const TWorker& worker, TIndex k) const {
    const std::int32_t c = CompareWithPivot(worker, k);
    return c > 0 || (c == 0 && FIndexes[k] > worker.PivotIndex);
  }
  // Descending: larger items first, ties still in initial order.
  bool GoesBeforePivotDescending(const TWorker& worker, TIndex k) const {
    const std::int32_t c = CompareWithPivot(worker, k);
    return c > 0 || (c == 0 && FIndexes[k] < worker.PivotIndex);
  }
  bool GoesAfterPivotDescending(const TWorker& worker, TIndex k) const {
    const std::int32_t c = CompareWithPivot(worker, k);
    return c < 0 || (c == 0 && FIndexes[k] > worker.PivotIndex);
  }

  // The first ranges span millions of items, so a cancel is looked for
  // inside them too; the working arrays are then simply dropped.
  bool StopRequested() {
    if (Cancelled(FProgress)) Stop();
    return Stopping();
  }

  void Move(TIndex from, TIndex to) {
    FItems[to] = FItems[from];
    FIndexes[to] = FIndexes[from];
  }

  void TakePivot(TWorker& worker, TIndex k) {
    worker.Pivot = FItems[k];
    worker.PivotIndex = FIndexes[k];
  }

  void PlacePivot(const TWorker& worker, TIndex k) {
    FItems[k] = worker.Pivot;
    FIndexes[k] = worker.PivotIndex;
  }

  // The pivot is the range's first item; the scan from the right goes first.
  TIndex PartitionAscending(TWorker& worker, TIndex low, TIndex high) {
    TakePivot(worker, low);
    TIndex i = low;
    TIndex j = high;
    for (;;) {
      while (j != i && !OrdersBeforePivot(worker, j)) --j;
      if (j != i) Move(j, i++);
      while (i != j && !OrdersAfterPivot(worker, i)) ++i;
      if (i != j) Move(i, j--);
      if (j <= i || StopRequested()) break;
    }
    if (i != low) PlacePivot(worker, i);
    return i;
  }

  // The pivot is the range's last item; the scan from the left goes first.
  TIndex PartitionDescending(TWorker& worker, TIndex low, TIndex high) {
    TakePivot(worker, high);
    TIndex i = low;
    TIndex j = high;
    for (;;) {
      while (i != j && !GoesAfterPivotDescending(worker, i)) ++i;
      if (i != j) Move(i, j--);
      while (i != j && !GoesBeforePivotDescending(worker, j)) --j;
      if (i != j) Move(j, i++);
      if (i >= j || StopRequested()) break;
    }
    if (j != high) PlacePivot(worker, j);
    return j;
  }

  void* FData;
  std::size_t FCount;
  TCallbacks FCallbacks;
  std::int32_t FParam;
  TProgress* FProgress;
  const bool FSideBySide;
  std::atomic<bool> FStopped{false};
  std::atomic<std::int64_t> FPlaced{0};
  TLargeVector<TItem> FItems;
  TLargeVector<TIndex> FIndexes;
  // Ranges either core may take, and how many cores are sorting: while one
  // is, it may add more.
  std::mutex FPoolMutex;
  std::condition_variable FPoolChanged;
  std::vector<TIndex> FPool;
  int FBusy = 1;
};

// The checks and the choice of index width that every form of the sort
// shares; see StableQuickSort. `sideBySide`: whether CompareItem may be
// called from two threads at once.
template <typename TCallbacks>
bool RunStableQuickSort(void* data, std::size_t count, bool ascending, TCallbacks callbacks, std::int32_t param,
                        TProgress* progress, bool sideBySide) {
  if (data == nullptr || count < 2) return false;
  if (count <= UINT32_MAX) {
    return TStableQuickSort<std::uint32_t, TCallbacks>(data, count, callbacks, param, progress, sideBySide)
        .Run(ascending);
  }
  return TStableQuickSort<std::uint64_t, TCallbacks>(data, count, callbacks, param, progress, sideBySide)
      .Run(ascending);
}

}  // namespace quicksort

}  // namespace lorvane
