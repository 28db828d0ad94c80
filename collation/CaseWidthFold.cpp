#include "collation/CaseWidthFold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <new>

namespace lorvane {

namespace {

// Ideographs that neither case, width nor a canonical decomposition touch.
constexpr char16_t FirstHan = 0x4E00;
constexpr char16_t LastHan = 0x9FFF;

// The forms that differ from others by width alone are exactly those whose
// decomposition Unicode tags <wide> or <narrow>: U+3000, U+FF01 to U+FFEE.
bool DiffersByWidthAlone(UChar32 c) {
  const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
  return type == U_DT_WIDE || type == U_DT_NARROW;
}

const icu::Normalizer2& Instance(const icu::Normalizer2* (*get)(UErrorCode&)) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* instance = get(error);
  if (U_FAILURE(error) || instance == nullptr) throw std::bad_alloc();
  return *instance;
}

// Folds a text of ASCII and of the CJK Unified Ideographs' main block
// alone, most of a Chinese table's texts: only ASCII capitals change.
// False, with `units` as they were, for any other text.
bool FoldAsciiAndHan(std::u16string& units) {
  const auto plain = [](char16_t c) { return c < 0x80 || (c >= FirstHan && c <= LastHan); };
  if (!std::all_of(units.begin(), units.end(), plain)) return false;
  for (char16_t& c : units) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return true;
}

}  // namespace

char32_t OrdinaryWidth(char32_t c) {
  if (c < 0x80 || !DiffersByWidthAlone(static_cast<UChar32>(c))) return c;
  static const icu::Normalizer2& nfkd = Instance(&icu::Normalizer2::getNFKDInstance);
  icu::UnicodeString ordinary;
  if (!nfkd.getRawDecomposition(static_cast<UChar32>(c), ordinary) || ordinary.countChar32() != 1) return c;
  return static_cast<char32_t>(ordinary.char32At(0));
}

void FoldCaseAndWidth(std::u16string& units) {
  if (FoldAsciiAndHan(units)) return;
  static const icu::Normalizer2& nfd = Instance(&icu::Normalizer2::getNFDInstance);
  static const icu::Normalizer2& nfkd = Instance(&icu::Normalizer2::getNFKDInstance);
  icu::UnicodeString text;
  icu::UnicodeString ordinary;
  for (std::size_t at = 0; at < units.size();) {
    UChar32 c = 0;
    U16_NEXT(units.data(), at, units.size(), c);
    if (DiffersByWidthAlone(c) && nfkd.getRawDecomposition(c, ordinary)) {
      text.append(ordinary);
    } else {
      text.append(c);
    }
  }
  // Canonical caseless matching: folding a decomposed text, then
  // decomposing what folding composed.
  UErrorCode error = U_ZERO_ERROR;
  icu::UnicodeString decomposed = nfd.normalize(text, error);
  decomposed.foldCase(U_FOLD_CASE_DEFAULT);
  const icu::UnicodeString result = nfd.normalize(decomposed, error);
  if (U_FAILURE(error) || result.isBogus()) throw std::bad_alloc();
  units.assign(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

}  // namespace lorvane
