/*
 * Asks ICU which characters and strings a collator weighs other than one by one, and weighs single
 * characters at the first level. The TWeighedTogether constructor flattens ICU's two sets into one
 * list of strings, and the later queries filter that list by the caller's `covered` test without
 * going back to ICU. A string's size tells its kind: one character is weighed specially by itself,
 * several are weighed as a sequence. TPrimaryWeigher works apart from that list, on its own copy
 * of the collator.
 */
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

// Appends the items of `set`: each string as its characters (one too long
// to read whole, as its first ones), and each character of a range alone.
void AddItems(const USet& set, std::vector<std::u32string>& items) {
  for (int32_t item = 0; item < uset_getItemCount(&set); ++item) {
    UChar units[ItemUnits];
    UChar32 start = 0;
    UChar32 end = 0;
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = uset_getItem(&set, item, &start, &end, units, ItemUnits, &error);
    if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR) continue;
    // Length 0 marks a range, both ends included: a to c gives the three items "a", "b" and "c".
    if (length == 0) {
      for (UChar32 c = start; c <= end; ++c) items.emplace_back(1, static_cast<char32_t>(c));
      continue;
    }
    std::u32string characters;
    for (int32_t i = 0; i < std::min(length, ItemUnits);) {
      UChar32 c = 0;
      // U16_NEXT moves `i` itself, by two units for a surrogate pair, so an item's size counts
      // characters and not UTF-16 units.
      U16_NEXT(units, i, std::min(length, ItemUnits), c);
      characters.push_back(static_cast<char32_t>(c));
    }
    // Cut short, it could hold anything: the characters read count alone.
    if (length > ItemUnits) {
      for (const char32_t c : characters) items.emplace_back(1, c);
    } else {
      items.push_back(std::move(characters));
    }
  }
}

}  // namespace

TWeighedTogether::TWeighedTogether(const UCollator& collator) {
  TSet contractions(uset_openEmpty(), uset_close);
  TSet expansions(uset_openEmpty(), uset_close);
  UErrorCode error = U_ZERO_ERROR;
  ucol_getContractionsAndExpansions(&collator, contractions.get(), expansions.get(), true, &error);
  // The list stays empty here, which NotAlone would read as every character being alone; hence
  // callers must ask Known() first.
  if (U_FAILURE(error)) return;
  AddItems(*contractions, FItems);
  AddItems(*expansions, FItems);
  FKnown = true;
}

namespace {

// The characters of `items`, sorted, each once.
TNotAlone CharactersOf(const std::vector<std::u32string>& items) {
  std::u32string characters;
  for (const std::u32string& item : items) characters += item;
  // TNotAlone searches by halves, so order matters: "ch" and "c" join to "chc", sort to "cch" and
  // end as "ch".
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  return TNotAlone(std::move(characters));
}

}  // namespace

TNotAlone TWeighedTogether::NotAlone(const std::function<bool(char32_t)>& covered) const {
  std::vector<std::u32string> items = Singles(covered);
  const std::vector<std::u32string> sequences = Sequences(covered);
  items.insert(items.end(), sequences.begin(), sequences.end());
  return CharactersOf(items);
}

TNotAlone TWeighedTogether::OtherAlone(const std::function<bool(char32_t)>& covered) const {
  return CharactersOf(Singles(covered));
}

std::vector<std::u32string> TWeighedTogether::Singles(const std::function<bool(char32_t)>& covered) const {
  std::vector<std::u32string> singles;
  for (const std::u32string& item : FItems) {
    if (item.size() == 1 && covered(item[0])) singles.push_back(item);
  }
  return singles;
}

std::vector<std::u32string> TWeighedTogether::Sequences(const std::function<bool(char32_t)>& covered) const {
  std::vector<std::u32string> sequences;
  for (const std::u32string& item : FItems) {
    if (item.size() > 1 && std::all_of(item.begin(), item.end(), covered)) sequences.push_back(item);
  }
  // Both of ICU's sets feed FItems, so a string found in each would otherwise be returned twice.
  std::sort(sequences.begin(), sequences.end());
  sequences.erase(std::unique(sequences.begin(), sequences.end()), sequences.end());
  return sequences;
}

// A character outside the covered set also gives true, so the answer means something for covered
// ones only.
bool TNotAlone::Alone(char32_t c) const { return !std::binary_search(FCharacters.begin(), FCharacters.end(), c); }

bool ReadsDigitsAsNumbers(const UCollator& collator) {
  UErrorCode error = U_ZERO_ERROR;
  // A failed query counts as yes.
  return ucol_getAttribute(&collator, UCOL_NUMERIC_COLLATION, &error) != UCOL_OFF || U_FAILURE(error);
}

TPrimaryWeigher::TPrimaryWeigher(const UCollator& collator) {
  UErrorCode error = U_ZERO_ERROR;
  FPrimary = ucol_clone(&collator, &error);
  if (U_FAILURE(error)) {
    ucol_close(FPrimary);
    // Cleared so that Ok() is false and the destructor does not close the clone again.
    FPrimary = nullptr;
    return;
  }
  // Set on the clone, leaving the caller's collator at its own strength.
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
  // A size over the buffer's means the key did not fit; `weight` is then left as it was.
  if (size <= 0 || size > static_cast<int32_t>(sizeof key)) return false;
  // ICU's size includes the terminating zero: size 3 leaves two bytes, size 1 none.
  weight.assign(reinterpret_cast<const char*>(key), static_cast<std::size_t>(size - 1));
  return true;
}

}  // namespace lorvane
