/*
 * Converts a field through UTF-16 into buffers reused by each call, unless its bytes already are
 * UTF-8.
 */
#include "sort/FieldUtf8.h"

#include "encoding/Utf16Text.h"
#include "encoding/Utf8Check.h"

namespace lorvane {

std::string_view TFieldUtf8::Of(std::string_view field) {
  if (FCodePage.IsUtf8()) return field;
  if (IsAscii(field) && FCodePage.KeepsAscii()) return field;
  FCodePage.Decode(field, FUnits);
  Utf16ToUtf8(FUnits, FBytes);
  return FBytes;
}

}  // namespace lorvane
