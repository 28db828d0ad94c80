#include "collation/Collator.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <new>
#include <thread>

#include "collation/CaseWidthFold.h"
#include "collation/ChineseNumerals.h"
#include "collation/CollationName.h"
#include "collation/NationalStrokeOrder.h"
#include "collation/PinyinWords.h"
#include "encoding/LocaleEnvironment.h"
#include "encoding/Utf16Text.h"
#include "encoding/Utf8Check.h"
#include "support/ParallelFor.h"

namespace lorvane {

namespace {

constexpr std::size_t SortKeyBytesPerUnit = 4;
constexpr std::size_t SortKeyMinimumBytes = 16;
constexpr auto MaxIcuLength = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());

// Below this many texts per thread, starting a thread costs more than it saves.
constexpr std::size_t TextsPerKeyThread = 16384;

// The keys of a run of texts, made by a thread beside the caller's.
struct TKeyPart {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::vector<std::uint8_t> Keys;
  std::vector<std::size_t> Ends;
};

// Appends the collation key of UTF-16 `units` (no more than MaxKeyedBytes
// of them) to `keys`, a vector of bytes, and returns its length; where
// `folded`, the key of `units` with case and width folded.
template <typename TBytes>
std::size_t AppendKeyOfUnits(const UCollator& collator, const std::u16string& units, TBytes& keys, bool folded) {
  if (folded) {
    thread_local std::u16string foldedUnits;
    foldedUnits = units;
    FoldCaseAndWidth(foldedUnits);
    return AppendKeyOfUnits(collator, foldedUnits, keys, false);
  }
  const auto source = static_cast<int32_t>(units.size());
  const std::size_t start = keys.size();
  std::size_t room = std::min(units.size() * SortKeyBytesPerUnit + SortKeyMinimumBytes, MaxIcuLength);
  for (;;) {
    keys.resize(start + room);
    const int32_t needed =
        ucol_getSortKey(&collator, units.data(), source, keys.data() + start, static_cast<int32_t>(room));
    // Every key holds at least its terminating byte; none at all means ICU
    // could not build it, and it does not say why.
    if (needed <= 0) {
      keys.resize(start);
      throw TCollationFailed("ICU made no sort key of a text");
    }
    if (static_cast<std::size_t>(needed) <= room) {
      keys.resize(start + static_cast<std::size_t>(needed));
      return static_cast<std::size_t>(needed);
    }
    room = static_cast<std::size_t>(needed);
  }
}

// Throws for a failed ICU call: std::bad_alloc where memory ran out, else
// what ICU calls its error.
void ThrowOnIcuFailure(UErrorCode error, const char* doing) {
  if (U_SUCCESS(error)) return;
  if (error == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  throw TCollationFailed(std::string("ICU could not ") + doing + " (" + u_errorName(error) + ")");
}

// A collator of its own for another thread; the original where ICU cannot
// clone it (sort keys only read the collator).
std::shared_ptr<const UCollator> CloneCollator(const UCollator& collator) {
  UErrorCode error = U_ZERO_ERROR;
  UCollator* clone = ucol_clone(&collator, &error);
  if (U_FAILURE(error) || clone == nullptr) return std::shared_ptr<const UCollator>(&collator, [](const UCollator*) {});
  return std::shared_ptr<const UCollator>(clone, ucol_close);
}

// Whether ICU locale ID `locale` names the national stroke order, which
// ICU does not have itself.
bool NamesNationalStrokeOrder(const std::string& locale) {
  char type[ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  uloc_getKeywordValue(locale.c_str(), "collation", type, ULOC_KEYWORD_AND_VALUES_CAPACITY, &error);
  return U_SUCCESS(error) && std::string_view(type) == NationalStrokeType;
}

std::shared_ptr<UCollator> OpenCollator(const std::string& locale) {
  if (NamesNationalStrokeOrder(locale)) {
    // Never another order in its place: the list would look sorted.
    if (std::shared_ptr<UCollator> order = OpenNationalStrokeOrder()) return order;
    throw TCollationFailed("ICU could not build the national stroke order");
  }
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale.c_str(), &error);
  if (U_FAILURE(error)) {
    error = U_ZERO_ERROR;
    collator = ucol_open("", &error);
  }
  return std::shared_ptr<UCollator>(collator, ucol_close);
}

// Whether ICU locale ID `locale` asks for ICU's own reading of each
// character in the pinyin order, as "zh-u-co-pinyin-x-chars" does.
bool ReadsCharacterByCharacter(const std::string& locale) {
  char value[ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  uloc_getKeywordValue(locale.c_str(), PrivateUseKeyword, value, ULOC_KEYWORD_AND_VALUES_CAPACITY, &error);
  return U_SUCCESS(error) && std::string_view(value) == CharacterReadingSubtag;
}

}  // namespace

TTextTooLong::TTextTooLong(std::size_t limit, const std::string& where)
    : std::length_error("a field is too long to sort" + where + " (longer than " + std::to_string(limit) + " bytes)") {}

TCollator TCollator::FromEnvironment(TCodePage codePage) {
  return TCollator(CollationLocaleName(), std::move(codePage));
}

TCollator::TCollator(const std::string& icuLocale, TCodePage codePage, TCollationLimits limits)
    : FCollator(OpenCollator(icuLocale)), FCodePage(std::move(codePage)), FLimits(limits) {
  FReading.Words = OrdersByPinyin(*FCollator) && !ReadsCharacterByCharacter(icuLocale);
  FLimits.MaxTextBytes = std::min(FLimits.MaxTextBytes, MaxIcuLength);
  FLimits.MaxKeyedBytes = std::min(FLimits.MaxKeyedBytes, FLimits.MaxTextBytes);
}

void TCollator::CheckLength(std::size_t length) const {
  if (length > FLimits.MaxTextBytes) throw TTextTooLong(FLimits.MaxTextBytes);
}

TCollator TCollator::WithAttribute(int attribute, int value) const {
  UErrorCode error = U_ZERO_ERROR;
  std::shared_ptr<UCollator> changed(ucol_clone(FCollator.get(), &error), ucol_close);
  ThrowOnIcuFailure(error, "copy a collator");
  ucol_setAttribute(changed.get(), static_cast<UColAttribute>(attribute), static_cast<UColAttributeValue>(value),
                    &error);
  ThrowOnIcuFailure(error, "set a collator's attribute");
  TCollator copy(*this);
  copy.FCollator = std::move(changed);
  copy.FAscii = std::make_shared<TLazyTable<TAsciiPrimaries>>();
  copy.FCharacters = std::make_shared<TLazyTable<TCharacterPrimaries>>();
  copy.FTogether = std::make_shared<TLazyTable<TWeighedTogether>>();
  return copy;
}

TCollator TCollator::WithDigitsByValue() const {
  TCollator copy = WithAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON);
  copy.FDigitsByValue = true;
  return copy;
}

TCollator TCollator::WithNumbersByValue() const {
  TCollator copy = WithDigitsByValue();
  copy.FChineseNumerals = true;
  copy.FReading.KeepNumerals = true;
  return copy;
}

TCollator TCollator::WithoutCaseOrWidth() const { return WithAttribute(UCOL_STRENGTH, UCOL_SECONDARY); }

TCollator TCollator::ForDuplicates() const {
  UErrorCode error = U_ZERO_ERROR;
  const UColAttributeValue strength = ucol_getAttribute(FCollator.get(), UCOL_STRENGTH, &error);
  ThrowOnIcuFailure(error, "read a collator's strength");
  if (strength == UCOL_SECONDARY) {
    TCollator copy = WithAttribute(UCOL_STRENGTH, UCOL_IDENTICAL);
    copy.FFoldsCaseAndWidth = true;
    return copy;
  }
  if (strength == UCOL_PRIMARY || strength == UCOL_IDENTICAL) return *this;
  return WithAttribute(UCOL_STRENGTH, UCOL_IDENTICAL);
}

TCollator TCollator::ForNames(bool singleFirst) const {
  TCollator copy(*this);
  copy.FReading.Names = TNameRule{OrdersByPinyin(*FCollator), FReading.Words, singleFirst};
  return copy;
}

std::string_view TCollator::KeyedText(std::string_view text, std::string& scratch) const {
  const std::string_view keyed =
      FReading.Rewrites() && ReadForKey(text, FReading, scratch) ? std::string_view(scratch) : text;
  if (!FFoldsCaseAndWidth) return keyed;
  thread_local std::u16string units;
  Utf8ToUtf16(keyed, units);
  FoldCaseAndWidth(units);
  Utf16ToUtf8(units, scratch);
  return scratch;
}

void TCollator::DecodeText(std::string_view text, std::u16string& units) const {
  if (!FReading.Rewrites()) {
    FCodePage.Decode(text, units);
  } else if (!FCodePage.IsUtf8()) {
    // Texts are read as UTF-8; several threads may decode at once.
    thread_local std::string utf8;
    thread_local std::string keyed;
    FCodePage.Decode(text, units);
    Utf16ToUtf8(units, utf8);
    if (ReadForKey(utf8, FReading, keyed)) Utf8ToUtf16(keyed, units);
  } else {
    thread_local std::string keyed;
    if (ReadForKey(text, FReading, keyed)) {
      Utf8ToUtf16(keyed, units);
    } else {
      FCodePage.Decode(text, units);
    }
  }
  if (FChineseNumerals) RewriteChineseNumerals(units);
}

const TWeighedTogether& TCollator::WeighedTogether() const {
  std::call_once(FTogether->Made, [this] { FTogether->Table.emplace(*FCollator); });
  return *FTogether->Table;
}

const TAsciiPrimaries* TCollator::AsciiPrimaries() const {
  if (FFoldsCaseAndWidth || !FReading.KeepsAscii()) return nullptr;
  std::call_once(FAscii->Made, [this] {
    if (FCodePage.KeepsAscii()) FAscii->Table = TAsciiPrimaries::Of(*FCollator, WeighedTogether());
  });
  return FAscii->Table ? &*FAscii->Table : nullptr;
}

const TCharacterPrimaries* TCollator::CharacterPrimaries() const {
  std::call_once(FCharacters->Made, [this] {
    if (FCodePage.IsUtf8()) FCharacters->Table = TCharacterPrimaries::Of(*FCollator, WeighedTogether());
  });
  return FCharacters->Table ? &*FCharacters->Table : nullptr;
}

int TCollator::Compare(std::string_view a, std::string_view b) const {
  CheckLength(a.size());
  CheckLength(b.size());
  if ((FDigitsByValue || FFoldsCaseAndWidth) && a.size() <= FLimits.MaxKeyedBytes &&
      b.size() <= FLimits.MaxKeyedBytes) {
    FKeyA.clear();
    FKeyB.clear();
    AppendSortKey(a, FKeyA);
    AppendSortKey(b, FKeyB);
    const auto order = FKeyA <=> FKeyB;
    return (order > 0) - (order < 0);
  }
  if (FFoldsCaseAndWidth) return CompareFolded(a, b);
  UErrorCode error = U_ZERO_ERROR;
  UCollationResult result;
  if (FReading.Rewrites() && FCodePage.IsUtf8()) {
    a = KeyedText(a, FNameA);
    b = KeyedText(b, FNameB);
  }
  // Chinese numerals are never ASCII: texts without other bytes need no rewriting.
  if (FCodePage.IsUtf8() && (!FChineseNumerals || (IsAscii(a) && IsAscii(b)))) {
    // Decoding as it goes: a long text usually differs from the other
    // within its first few characters.
    result = ucol_strcollUTF8(FCollator.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                              static_cast<int32_t>(b.size()), &error);
  } else {
    DecodeText(a, FScratchA);
    DecodeText(b, FScratchB);
    result = ucol_strcoll(FCollator.get(), FScratchA.data(), static_cast<int32_t>(FScratchA.size()), FScratchB.data(),
                          static_cast<int32_t>(FScratchB.size()));
  }
  ThrowOnIcuFailure(error, "compare two texts");
  return result;
}

int TCollator::CompareFolded(std::string_view a, std::string_view b) const {
  DecodeText(a, FScratchA);
  DecodeText(b, FScratchB);
  FoldCaseAndWidth(FScratchA);
  FoldCaseAndWidth(FScratchB);
  return ucol_strcoll(FCollator.get(), FScratchA.data(), static_cast<int32_t>(FScratchA.size()), FScratchB.data(),
                      static_cast<int32_t>(FScratchB.size()));
}

std::size_t TCollator::AppendSortKey(std::string_view text, std::vector<std::uint8_t>& keys) const {
  if (text.size() > FLimits.MaxKeyedBytes) return 0;
  DecodeText(text, FScratchA);
  return AppendKeyOfUnits(*FCollator, FScratchA, keys, FFoldsCaseAndWidth);
}

void TCollator::AppendSortKeys(std::span<const std::string_view> texts, TLargeVector<std::uint8_t>& keys,
                               TLargeVector<std::size_t>& ends) const {
  // The keys are made by as many threads as there are processors, each
  // with a collator of its own. Each decodes its own texts from UTF-8; a
  // legacy code page's converter is not shared safely, so those texts are
  // all decoded first, on this thread.
  const std::size_t threads = std::clamp<std::size_t>(texts.size() / TextsPerKeyThread, 1, ProcessorCount());
  const bool decodedByThreads = FCodePage.IsUtf8();
  std::vector<std::u16string> units(decodedByThreads ? 0 : texts.size());
  for (std::size_t t = 0; t < units.size(); ++t) {
    if (texts[t].size() <= FLimits.MaxKeyedBytes) DecodeText(texts[t], units[t]);
  }

  // The first share's keys go straight to `keys` and `ends`; the others'
  // are gathered apart and appended after it, in order. A column of a few
  // texts, the common case in a wide table's pieces, so costs no copy.
  const std::size_t perThread = (texts.size() + threads - 1) / threads;
  std::vector<TKeyPart> parts(threads - 1);
  for (std::size_t p = 1; p < threads; ++p) {
    parts[p - 1].Begin = std::min(texts.size(), p * perThread);
    parts[p - 1].End = std::min(texts.size(), parts[p - 1].Begin + perThread);
  }
  const auto makeKeys = [this, &units, &texts, decodedByThreads](const UCollator& collator, std::size_t begin,
                                                                 std::size_t end, std::u16string& decoded,
                                                                 auto& partKeys, auto& partEnds) {
    for (std::size_t t = begin; t < end; ++t) {
      if (texts[t].size() <= FLimits.MaxKeyedBytes) {
        if (decodedByThreads) DecodeText(texts[t], decoded);
        AppendKeyOfUnits(collator, decodedByThreads ? decoded : units[t], partKeys, FFoldsCaseAndWidth);
      }
      partEnds.push_back(partKeys.size());
    }
  };
  ParallelFor(threads, [&](std::size_t p) {
    if (p == 0) return makeKeys(*FCollator, 0, std::min(texts.size(), perThread), FScratchA, keys, ends);
    TKeyPart& part = parts[p - 1];
    part.Ends.reserve(part.End - part.Begin);
    std::u16string decoded;
    const auto collator = CloneCollator(*FCollator);
    makeKeys(*collator, part.Begin, part.End, decoded, part.Keys, part.Ends);
  });
  for (const TKeyPart& part : parts) {
    const std::size_t base = keys.size();
    keys.insert(keys.end(), part.Keys.begin(), part.Keys.end());
    for (const std::size_t end : part.Ends) ends.push_back(base + end);
  }
}

TCollator SortCollator(const std::optional<std::string>& icuLocale, const TCodePage& codePage, bool ignoreCase) {
  const TCollator collator = icuLocale ? TCollator(*icuLocale, codePage) : TCollator::FromEnvironment(codePage);
  return ignoreCase ? collator.WithoutCaseOrWidth() : collator;
}

}  // namespace lorvane
