/*
 * Converts in one ICU pass each way: the caller's string is grown to the worst case, overwritten
 * in place, then cut to the length ICU reports.
 */
#include "encoding/Utf16Text.h"

#include <unicode/ustring.h>

#include <cstdint>
#include <new>

namespace lorvane {

namespace {

constexpr UChar32 ReplacementCharacter = 0xFFFD;
// Every UTF-16 unit takes at most three bytes of UTF-8.
constexpr std::size_t Utf8BytesPerUnit = 3;

}  // namespace

void Utf16ToUtf8(std::u16string_view units, std::string& utf8) {
  utf8.resize(units.size() * Utf8BytesPerUnit);
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, units.data(),
                     static_cast<int32_t>(units.size()), ReplacementCharacter, nullptr, &error);
  // 一 alone fills its three bytes and leaves no room for a closing NUL; ICU only warns of that,
  // and U_FAILURE lets warnings pass.
  if (U_FAILURE(error)) throw std::bad_alloc();
  utf8.resize(static_cast<std::size_t>(length));
}

void Utf8ToUtf16(std::string_view utf8, std::u16string& units) {
  // UTF-8 never gives more UTF-16 units than bytes.
  units.resize(utf8.size());
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), ReplacementCharacter, nullptr, &error);
  if (U_FAILURE(error)) throw std::bad_alloc();
  // ASCII keeps every unit reserved; 一 reserves three, one per byte, and keeps one.
  units.resize(static_cast<std::size_t>(length));
}

}  // namespace lorvane
