#include "sort/DistinctTexts.h"

#include <algorithm>
#include <bit>

namespace lorvane {

namespace {

constexpr std::size_t InitialSlots = 1024;
constexpr std::size_t LargestInitialSlots = std::size_t{1} << 20;

std::uint32_t TagOf(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }

}  // namespace

TDistinctTexts::TDistinctTexts(std::size_t expectedTexts) {
  const std::size_t slots = std::bit_ceil(std::clamp(expectedTexts, InitialSlots, LargestInitialSlots));
  FSlots.assign(slots, TSlot{});
  FMask = slots - 1;
}

std::uint32_t TDistinctTexts::IdOf(std::string_view text, std::size_t hash) {
  const std::uint32_t tag = TagOf(hash);
  for (std::size_t slot = hash & FMask;; slot = (slot + 1) & FMask) {
    const TSlot entry = FSlots[slot];
    if (entry.Id == 0) {
      const auto id = static_cast<std::uint32_t>(FTexts.size());
      FSlots[slot] = TSlot{id + 1, tag};
      FHashes.push_back(hash);
      FTexts.push_back(text);
      // Kept at most half full, so that probe runs stay short.
      if (FTexts.size() * 2 > FSlots.size()) Rehash(FSlots.size() * 2);
      return id;
    }
    if (entry.Tag == tag && FTexts[entry.Id - 1] == text) return entry.Id - 1;
  }
}

void TDistinctTexts::Expect(std::size_t texts) {
  FHashes.reserve(texts);
  FTexts.reserve(texts);
  if (texts * 2 > FSlots.size()) Rehash(std::bit_ceil(texts * 2));
}

void TDistinctTexts::Rehash(std::size_t slots) {
  FSlots.assign(slots, TSlot{});
  FMask = FSlots.size() - 1;
  for (std::uint32_t id = 0; id < FHashes.size(); ++id) {
    std::size_t slot = FHashes[id] & FMask;
    while (FSlots[slot].Id != 0) slot = (slot + 1) & FMask;
    FSlots[slot] = TSlot{id + 1, TagOf(FHashes[id])};
  }
}

}  // namespace lorvane
