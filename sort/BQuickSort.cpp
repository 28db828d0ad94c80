#include "sort/BQuickSort.h"

namespace lorvane {

namespace {

constexpr std::uint32_t RandomMultiplier = 134775813u;
constexpr std::uint32_t RandomIncrement = 1u;

// Shared by every sort of the run and never seeded: each run draws the same
// sequence, which keeps a session reproducible.
std::uint32_t RandomState = 0;

}  // namespace

// A draw in [0, count): the high half of state × count.
std::size_t quicksort::Draw(std::size_t count) {
  RandomState = RandomState * RandomMultiplier + RandomIncrement;
  const std::uint64_t state = RandomState;
  const std::uint64_t countHigh = static_cast<std::uint64_t>(count) >> 32;
  const std::uint64_t countLow = static_cast<std::uint64_t>(count) & 0xFFFFFFFFu;
  return static_cast<std::size_t>(state * countHigh + ((state * countLow) >> 32));
}

bool StableQuickSort(void* Data, std::size_t Count, bool Ascending, TGetItemFunc GetItem, TSetItemFunc SetItem,
                     TCompareItemFunc CompareItem, std::int32_t Param, TProgress* Progress) {
  if (GetItem == nullptr || SetItem == nullptr || CompareItem == nullptr) return false;
  return quicksort::RunStableQuickSort(Data, Count, Ascending,
                                       quicksort::TCallbacksAtRunTime{GetItem, SetItem, CompareItem}, Param, Progress,
                                       /*sideBySide=*/false);
}

std::uint32_t QuickSortRandomState() { return RandomState; }

}  // namespace lorvane
