#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "support/LargeAllocator.h"

struct UCollator;

namespace lorvane {
class TWeighedTogether;
}

namespace lorvane {

// A cheap key for texts of ASCII characters alone, where a collator weighs
// each such character on its own: one collation element per character, no
// contraction made of ASCII characters, digits not read as numbers. Under
// such a collator the first level of comparison is the order of the
// characters' primary weights, ignorable characters left out; the key holds
// each character's place among those weights, one byte each.
//
// Two texts whose keys differ bytewise (shorter first on a common prefix)
// order exactly as the collator orders them; two texts with equal keys are
// equal at the first level only, and the collator decides between them.
class TAsciiPrimaries {
 public:
  // The table for `collator`, whose contractions and expansions are
  // `together`, or nothing where it weighs ASCII text in a way the key
  // cannot follow.
  static std::optional<TAsciiPrimaries> Of(const UCollator& collator, const TWeighedTogether& together);

  // Whether `text` is ASCII alone, and so has a key.
  static bool Covers(std::string_view text);

  // The key's byte for ASCII character `byte`, 0 for one the key leaves
  // out: a text's key is its bytes mapped, read from the text as needed,
  // and takes no room of its own.
  std::uint8_t Place(char byte) const { return FPlace[static_cast<unsigned char>(byte)]; }

 private:
  // By character: its primary weight's place among the ASCII characters'
  // weights, from 1 up; 0 for a character that is ignorable at that level.
  std::array<std::uint8_t, 128> FPlace{};
};

}  // namespace lorvane
