#include "sort/FieldUtf8.h"

#include <unicode/ustring.h>

#include <new>

#include "encoding/Utf8Check.h"

namespace lorvane {

std::string_view TFieldUtf8::Of(std::string_view field) {
  if (FCodePage.IsUtf8()) return field;
  if (IsAscii(field) && FCodePage.KeepsAscii()) return field;
  FCodePage.Decode(field, FUnits);
  // Every UTF-16 unit takes at most three bytes of UTF-8.
  FBytes.resize(FUnits.size() * 3);
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8(FBytes.data(), static_cast<int32_t>(FBytes.size()), &length, FUnits.data(),
              static_cast<int32_t>(FUnits.size()), &error);
  if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) throw std::bad_alloc();
  FBytes.resize(static_cast<std::size_t>(length));
  return FBytes;
}

}  // namespace lorvane
