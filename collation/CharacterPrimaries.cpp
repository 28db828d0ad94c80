#include "collation/CharacterPrimaries.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "collation/LoneWeights.h"

namespace lorvane {

namespace {

constexpr std::uint16_t NotCovered = 0;
constexpr std::uint16_t Ignorable = 1;
constexpr std::uint16_t FirstPlace = 2;

constexpr std::size_t PlaneSize = 0x10000;

// The characters covered, as ranges of code points.
constexpr std::array<std::pair<char32_t, char32_t>, 7> CoveredRanges{{
    {0x0000, 0x007F},  // ASCII
    {0x2000, 0x206F},  // general punctuation
    {0x3000, 0x303F},  // CJK symbols and punctuation
    {0x3400, 0x4DBF},  // CJK unified ideographs, extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xFF00, 0xFFEF},  // half-width and full-width forms
    {0xFFFE, 0xFFFE},  // parts a surname from a given name (see RewriteChineseName)
}};

bool InCoveredRange(char32_t c) {
  return std::any_of(CoveredRanges.begin(), CoveredRanges.end(),
                     [c](const auto& range) { return range.first <= c && c <= range.second; });
}

// Reads the character of the first plane at `i` of `text` into `c` and
// moves `i` past it; false at bytes that are not UTF-8 or a character of a
// later plane.
bool NextCharacter(std::string_view text, std::size_t& i, char32_t& c) {
  auto at = static_cast<int32_t>(i);
  UChar32 character = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), character);
  i = static_cast<std::size_t>(at);
  c = static_cast<char32_t>(character);
  return character >= 0 && static_cast<std::size_t>(character) < PlaneSize;
}

}  // namespace

std::optional<TCharacterPrimaries> TCharacterPrimaries::Of(const UCollator& collator,
                                                           const TWeighedTogether& together) {
  // Digits read as numbers are weighed as runs, not each alone.
  if (ReadsDigitsAsNumbers(collator) || !together.Known()) return std::nullopt;
  const TNotAlone notAlone = together.OtherAlone(InCoveredRange);
  const TPrimaryWeigher weigher(collator);
  if (!weigher.Ok()) return std::nullopt;

  std::vector<char32_t> characters;
  std::vector<std::string> weights;
  for (const auto& [first, last] : CoveredRanges) {
    for (char32_t c = first; c <= last; ++c) {
      if (!notAlone.Alone(c)) continue;
      std::string weight;
      if (!weigher.Weigh(c, weight)) return std::nullopt;
      characters.push_back(c);
      weights.push_back(std::move(weight));
    }
  }
  std::vector<std::uint32_t> byWeight(weights.size());
  std::iota(byWeight.begin(), byWeight.end(), 0u);
  std::sort(byWeight.begin(), byWeight.end(),
            [&](std::uint32_t a, std::uint32_t b) { return weights[a] < weights[b]; });

  TCharacterPrimaries table;
  table.FSequences = together.Sequences(InCoveredRange);
  table.FStartsSequence.assign(PlaneSize, false);
  for (const std::u32string& sequence : table.FSequences) table.FStartsSequence[sequence.front()] = true;
  table.FPlace.assign(PlaneSize, NotCovered);
  std::uint32_t place = FirstPlace;
  for (std::size_t k = 0; k < byWeight.size(); ++k) {
    const std::string& weight = weights[byWeight[k]];
    if (k > 0 && !weights[byWeight[k - 1]].empty() && weights[byWeight[k - 1]] != weight) ++place;
    table.FPlace[characters[byWeight[k]]] = weight.empty() ? Ignorable : static_cast<std::uint16_t>(place);
  }
  return table;
}

bool TCharacterPrimaries::SequenceAt(std::string_view text, std::size_t at) const {
  char32_t first = 0;
  if (!NextCharacter(text, at, first)) return false;
  // Sorted, the sequences that begin with `first` stand together.
  for (auto sequence = std::lower_bound(FSequences.begin(), FSequences.end(), std::u32string(1, first));
       sequence != FSequences.end() && sequence->front() == first; ++sequence) {
    std::size_t next = at;
    std::size_t matched = 1;
    char32_t c = 0;
    while (matched < sequence->size() && next < text.size() && NextCharacter(text, next, c) &&
           c == (*sequence)[matched]) {
      ++matched;
    }
    if (matched == sequence->size()) return true;
  }
  return false;
}

template <typename TPlace>
bool TCharacterPrimaries::ReadPlaces(std::string_view text, const TPlace& place) const {
  // ICU reads UTF-8 through 32-bit offsets.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    char32_t c = 0;
    if (!NextCharacter(text, i, c)) return false;
    const std::uint16_t weight = FPlace[c];
    if (weight == NotCovered || (FStartsSequence[c] && SequenceAt(text, at))) return false;
    if (weight != Ignorable) place(weight);
  }
  return true;
}

std::optional<std::size_t> TCharacterPrimaries::KeyLength(std::string_view text) const {
  std::size_t length = 0;
  if (!ReadPlaces(text, [&length](std::uint16_t) { length += 2; })) return std::nullopt;
  return length;
}

bool TCharacterPrimaries::AppendKey(std::string_view text, TLargeVector<std::uint8_t>& keys) const {
  const std::size_t start = keys.size();
  const bool covered = ReadPlaces(text, [&keys](std::uint16_t place) {
    keys.push_back(static_cast<std::uint8_t>(place >> 8));
    keys.push_back(static_cast<std::uint8_t>(place & 0xFF));
  });
  if (!covered) keys.resize(start);
  return covered;
}

}  // namespace lorvane
