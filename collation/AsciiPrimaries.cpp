#include "collation/AsciiPrimaries.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <memory>
#include <string>

namespace lorvane {

namespace {

constexpr int AsciiCount = 128;
// Long enough for any contraction ICU defines; a longer item is skipped
// only if it holds a character that is not ASCII, so it is read in full.
constexpr int32_t ItemUnits = 64;

using TSet = std::unique_ptr<USet, decltype(&uset_close)>;

// Whether a contraction (or a character with a prefix) consists of ASCII
// characters alone, so that it can occur in an ASCII text; also true for an
// item too long to read, to be safe.
bool ContractionOfAscii(const USet& contractions, int32_t item) {
  UChar units[ItemUnits];
  UChar32 start = 0;
  UChar32 end = 0;
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = uset_getItem(&contractions, item, &start, &end, units, ItemUnits, &error);
  if (U_FAILURE(error)) return true;
  if (length == 0) return start < AsciiCount;  // a range of single characters
  return std::all_of(units, units + length, [](UChar unit) { return unit < AsciiCount; });
}

// Whether the collator weighs every ASCII character alone: none expands to
// more than one collation element, no contraction or prefix is made of
// ASCII characters only, and runs of digits are not read as numbers.
bool WeighsAsciiAlone(const UCollator& collator) {
  UErrorCode error = U_ZERO_ERROR;
  if (ucol_getAttribute(&collator, UCOL_NUMERIC_COLLATION, &error) != UCOL_OFF || U_FAILURE(error)) return false;
  TSet contractions(uset_openEmpty(), uset_close);
  TSet expansions(uset_openEmpty(), uset_close);
  ucol_getContractionsAndExpansions(&collator, contractions.get(), expansions.get(), true, &error);
  if (U_FAILURE(error)) return false;
  for (UChar32 c = 0; c < AsciiCount; ++c) {
    if (uset_contains(expansions.get(), c) != 0) return false;
  }
  for (int32_t item = 0; item < uset_getItemCount(contractions.get()); ++item) {
    if (ContractionOfAscii(*contractions, item)) return false;
  }
  return true;
}

}  // namespace

std::optional<TAsciiPrimaries> TAsciiPrimaries::Of(const UCollator& collator) {
  if (!WeighsAsciiAlone(collator)) return std::nullopt;
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UCollator, decltype(&ucol_close)> primary(ucol_clone(&collator, &error), ucol_close);
  if (U_FAILURE(error)) return std::nullopt;
  ucol_setStrength(primary.get(), UCOL_PRIMARY);

  // Each character's first-level key: its primary weight, then the key's
  // terminating zero byte; just that byte for an ignorable character.
  std::array<std::string, AsciiCount> weights;
  for (int c = 0; c < AsciiCount; ++c) {
    const UChar unit = static_cast<UChar>(c);
    uint8_t key[64];
    const int32_t length = ucol_getSortKey(primary.get(), &unit, 1, key, sizeof key);
    if (length <= 0 || length > static_cast<int32_t>(sizeof key)) return std::nullopt;
    weights[c].assign(reinterpret_cast<const char*>(key), static_cast<std::size_t>(length - 1));
  }
  std::array<std::string, AsciiCount> sorted = weights;
  std::sort(sorted.begin(), sorted.end());
  const auto last = std::unique(sorted.begin(), sorted.end());

  TAsciiPrimaries table;
  for (int c = 0; c < AsciiCount; ++c) {
    if (weights[c].empty()) continue;
    // Places from 1 up; the empty weight, if any, sorts first and is left out.
    const auto place = std::lower_bound(sorted.begin(), last, weights[c]) - sorted.begin();
    table.FPlace[c] = static_cast<std::uint8_t>(sorted.front().empty() ? place : place + 1);
  }
  return table;
}

bool TAsciiPrimaries::Covers(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < AsciiCount; });
}

bool TAsciiPrimaries::AppendKey(std::string_view text, TLargeVector<std::uint8_t>& keys) const {
  if (!Covers(text)) return false;
  // A byte a character at most: room for all, then the ignorable ones given back.
  const std::size_t start = keys.size();
  keys.resize(start + text.size());
  std::uint8_t* out = keys.data() + start;
  for (const char byte : text) {
    const std::uint8_t place = FPlace[static_cast<unsigned char>(byte)];
    *out = place;
    out += place != 0 ? 1 : 0;
  }
  keys.resize(static_cast<std::size_t>(out - keys.data()));
  return true;
}

}  // namespace lorvane
