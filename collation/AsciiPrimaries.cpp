#include "collation/AsciiPrimaries.h"

#include <algorithm>
#include <string>

#include "collation/LoneWeights.h"
#include "encoding/Utf8Check.h"

namespace lorvane {

namespace {

constexpr char32_t AsciiCount = 128;

}  // namespace

std::optional<TAsciiPrimaries> TAsciiPrimaries::Of(const UCollator& collator, const TWeighedTogether& together) {
  // Digits read as numbers are weighed as runs, not each alone.
  if (ReadsDigitsAsNumbers(collator) || !together.Known()) return std::nullopt;
  if (!together.NotAlone([](char32_t c) { return c < AsciiCount; }).AllAlone()) return std::nullopt;
  const TPrimaryWeigher weigher(collator);
  if (!weigher.Ok()) return std::nullopt;

  std::array<std::string, AsciiCount> weights;
  for (char32_t c = 0; c < AsciiCount; ++c) {
    if (!weigher.Weigh(c, weights[c])) return std::nullopt;
  }
  std::array<std::string, AsciiCount> sorted = weights;
  std::sort(sorted.begin(), sorted.end());
  const auto last = std::unique(sorted.begin(), sorted.end());

  TAsciiPrimaries table;
  for (char32_t c = 0; c < AsciiCount; ++c) {
    if (weights[c].empty()) continue;
    // Places from 1 up; the empty weight, if any, sorts first and is left out.
    const auto place = std::lower_bound(sorted.begin(), last, weights[c]) - sorted.begin();
    table.FPlace[c] = static_cast<std::uint8_t>(sorted.front().empty() ? place : place + 1);
  }
  return table;
}

bool TAsciiPrimaries::Covers(std::string_view text) { return IsAscii(text); }

}  // namespace lorvane
