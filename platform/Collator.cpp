/*
 * Orders texts by decoding them to UTF-16 and handing them to ICU, for a direct comparison or for
 * a bytewise key. Copies of a collator share one ICU object, closed with the last of them. The
 * decoding buffers are members that even const calls overwrite, so one object must not serve two
 * threads at once.
 */
#include "platform/Collator.h"

#include <unicode/ucol.h>

#include "platform/LocaleEnvironment.h"

namespace lorvane {

namespace {

constexpr std::size_t SortKeyBytesPerUnit = 4;
constexpr std::size_t SortKeyMinimumBytes = 16;

std::shared_ptr<UCollator> OpenCollator(const std::string& locale) {
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale.c_str(), &error);
  if (U_FAILURE(error)) {
    // ICU calls do nothing when handed a failed code, so it is cleared before the second try.
    error = U_ZERO_ERROR;
    collator = ucol_open("", &error);
  }
  return std::shared_ptr<UCollator>(collator, ucol_close);
}

}  // namespace

TCollator TCollator::FromEnvironment(TCodePage codePage) {
  return TCollator(CollationLocaleName(), std::move(codePage));
}

TCollator::TCollator(const std::string& icuLocale, TCodePage codePage)
    : FCollator(OpenCollator(icuLocale)), FCodePage(std::move(codePage)) {}

int TCollator::Compare(std::string_view a, std::string_view b) const {
  FCodePage.Decode(a, FScratchA);
  FCodePage.Decode(b, FScratchB);
  return ucol_strcoll(FCollator.get(), FScratchA.data(), static_cast<int32_t>(FScratchA.size()), FScratchB.data(),
                      static_cast<int32_t>(FScratchB.size()));
}

std::size_t TCollator::AppendSortKey(std::string_view text, std::vector<std::uint8_t>& keys) const {
  FCodePage.Decode(text, FScratchA);
  const auto source = static_cast<int32_t>(FScratchA.size());
  const std::size_t start = keys.size();
  std::size_t room = FScratchA.size() * SortKeyBytesPerUnit + SortKeyMinimumBytes;
  for (;;) {
    keys.resize(start + room);
    const auto needed = static_cast<std::size_t>(
        ucol_getSortKey(FCollator.get(), FScratchA.data(), source, keys.data() + start, static_cast<int32_t>(room)));
    // ICU returns the full key length, closing zero included, even when the key did not fit. Three
    // units start with 3 * 4 + 16 = 28 bytes of room; a key needing 40 is made again with 40.
    if (needed <= room) {
      keys.resize(start + needed);
      return needed;
    }
    room = needed;
  }
}

}  // namespace lorvane
