#include "sort/DistinctTexts.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace lorvane {

namespace {

constexpr std::size_t InitialSlots = 1024;
constexpr std::size_t LargestInitialSlots = std::size_t{1} << 20;

}  // namespace

TDistinctTexts::TDistinctTexts(std::size_t expectedTexts) {
  const std::size_t slots = std::bit_ceil(std::clamp(expectedTexts, InitialSlots, LargestInitialSlots));
  FSlots.assign(slots, 0);
  FMask = slots - 1;
}

std::uint32_t TDistinctTexts::IdOf(std::string_view text) {
  const std::size_t hash = std::hash<std::string_view>{}(text);
  for (std::size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
    const std::uint32_t entry = FSlots[slot];
    if (entry == 0) {
      const auto id = static_cast<std::uint32_t>(FTexts.size());
      FSlots[slot] = id + 1;
      FHashes.push_back(hash);
      FTexts.push_back(text);
      // Kept at most half full, so that probe runs stay short.
      if (FTexts.size() * 2 > FSlots.size()) Grow();
      return id;
    }
    if (FHashes[entry - 1] == hash && FTexts[entry - 1] == text) return entry - 1;
  }
}

void TDistinctTexts::Grow() {
  FSlots.assign(FSlots.size() * 2, 0);
  FMask = FSlots.size() - 1;
  for (std::uint32_t id = 0; id < FHashes.size(); ++id) {
    std::size_t slot = FHashes[id] & FMask;
    while (FSlots[slot] != 0) slot = (slot + 1) & FMask;
    FSlots[slot] = id + 1;
  }
}

}  // namespace lorvane
