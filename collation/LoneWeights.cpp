#include "collation/LoneWeights.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

namespace lorvane {

namespace {

using TSet = std::unique_ptr<USet, decltype(&uset_close)>;

// Long enough for any contraction ICU defines; a longer one is read in part
// and its first characters count as not alone, which only costs speed.
constexpr int32_t ItemUnits = 64;

// Adds the covered characters of item `item` of `set` to `out`: each of a
// range, or all of a string made of covered characters only. A string too
// long to read whole counts as such, to be safe.
void AddItem(const USet& set, int32_t item, const std::function<bool(char32_t)>& covered, std::u32string& out) {
  UChar units[ItemUnits];
  UChar32 start = 0;
  UChar32 end = 0;
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = uset_getItem(&set, item, &start, &end, units, ItemUnits, &error);
  if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR) return;
  if (length == 0) {
    for (UChar32 c = start; c <= end; ++c) {
      if (covered(static_cast<char32_t>(c))) out.push_back(static_cast<char32_t>(c));
    }
    return;
  }
  std::u32string characters;
  for (int32_t i = 0; i < std::min(length, ItemUnits);) {
    UChar32 c = 0;
    U16_NEXT(units, i, std::min(length, ItemUnits), c);
    characters.push_back(static_cast<char32_t>(c));
  }
  if (length <= ItemUnits && !std::all_of(characters.begin(), characters.end(), covered)) return;
  for (const char32_t c : characters) {
    if (covered(c)) out.push_back(c);
  }
}

}  // namespace

TNotAlone::TNotAlone(const UCollator& collator, const std::function<bool(char32_t)>& covered) {
  TSet contractions(uset_openEmpty(), uset_close);
  TSet expansions(uset_openEmpty(), uset_close);
  UErrorCode error = U_ZERO_ERROR;
  ucol_getContractionsAndExpansions(&collator, contractions.get(), expansions.get(), true, &error);
  if (U_FAILURE(error)) return;
  for (const USet* set : {contractions.get(), expansions.get()}) {
    for (int32_t item = 0; item < uset_getItemCount(set); ++item) AddItem(*set, item, covered, FCharacters);
  }
  std::sort(FCharacters.begin(), FCharacters.end());
  FCharacters.erase(std::unique(FCharacters.begin(), FCharacters.end()), FCharacters.end());
  FKnown = true;
}

bool TNotAlone::Alone(char32_t c) const {
  return FKnown && !std::binary_search(FCharacters.begin(), FCharacters.end(), c);
}

bool ReadsDigitsAsNumbers(const UCollator& collator) {
  UErrorCode error = U_ZERO_ERROR;
  return ucol_getAttribute(&collator, UCOL_NUMERIC_COLLATION, &error) != UCOL_OFF || U_FAILURE(error);
}

TPrimaryWeigher::TPrimaryWeigher(const UCollator& collator) {
  UErrorCode error = U_ZERO_ERROR;
  FPrimary = ucol_clone(&collator, &error);
  if (U_FAILURE(error)) {
    ucol_close(FPrimary);
    FPrimary = nullptr;
    return;
  }
  ucol_setStrength(FPrimary, UCOL_PRIMARY);
}

TPrimaryWeigher::~TPrimaryWeigher() { ucol_close(FPrimary); }

bool TPrimaryWeigher::Weigh(char32_t c, std::string& weight) const {
  UChar units[2];
  int32_t length = 0;
  UBool error = false;
  U16_APPEND(units, length, 2, static_cast<UChar32>(c), error);
  if (error) return false;
  uint8_t key[64];
  const int32_t size = ucol_getSortKey(FPrimary, units, length, key, sizeof key);
  if (size <= 0 || size > static_cast<int32_t>(sizeof key)) return false;
  weight.assign(reinterpret_cast<const char*>(key), static_cast<std::size_t>(size - 1));
  return true;
}

}  // namespace lorvane
