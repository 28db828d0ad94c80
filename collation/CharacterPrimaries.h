#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/LargeAllocator.h"

struct UCollator;

namespace lorvane {
class TWeighedTogether;
}

namespace lorvane {

// A cheap key, as TAsciiPrimaries makes for ASCII texts, for UTF-8 texts of
// the characters Chinese tables are mostly made of: ASCII, general, CJK and
// full-width punctuation and forms, the Han characters of the Basic
// Multilingual Plane, and U+FFFE, which parts a name's surname from its
// given name. It covers those of them the collator weighs alone, and
// holds each character's place among the covered characters' primary
// weights, in two bytes, most significant first. A text where a sequence of
// characters that the collator weighs together stands (a contraction such
// as 重庆 in the pinyin order) is not covered; its characters elsewhere are.
//
// Two texts whose keys differ bytewise (shorter first on a common prefix)
// order exactly as the collator orders them; two texts with equal keys are
// equal at the first level only, and the collator decides between them.
class TCharacterPrimaries {
 public:
  // The table for `collator`, whose contractions and expansions are
  // `together`, or nothing where it reads digits as numbers or ICU cannot
  // weigh the characters. Takes some milliseconds.
  static std::optional<TCharacterPrimaries> Of(const UCollator& collator, const TWeighedTogether& together);

  // The length of `text`'s key, or nothing when it is not well-formed UTF-8
  // or has a character the table does not cover.
  std::optional<std::size_t> KeyLength(std::string_view text) const;

  // Appends the key of `text` and returns true; returns false, appending
  // nothing, where KeyLength gives nothing.
  bool AppendKey(std::string_view text, TLargeVector<std::uint8_t>& keys) const;

 private:
  // Reads `text`'s characters, handing `place` the place of each that is
  // not ignorable; false at a byte that is not UTF-8 or a character not
  // covered.
  template <typename TPlace>
  bool ReadPlaces(std::string_view text, const TPlace& place) const;
  // Whether one of FSequences stands in `text` from its byte `at`.
  bool SequenceAt(std::string_view text, std::size_t at) const;

  // By code point: its place from FirstPlace up, Ignorable or NotCovered.
  std::vector<std::uint16_t> FPlace;
  // The sequences of covered characters weighed together, sorted, and by
  // code point whether one begins with it.
  std::vector<std::u32string> FSequences;
  std::vector<bool> FStartsSequence;
};

}  // namespace lorvane
