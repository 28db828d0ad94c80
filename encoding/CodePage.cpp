#include "encoding/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <new>
#include <stdexcept>

#include "encoding/TextCheck.h"
#include "encoding/Utf16Text.h"

namespace lorvane {

TCodePage::TCodePage(const std::string& name) : FName(name) {
  UErrorCode error = U_ZERO_ERROR;
  FConverter = OpenConverter(name, TConverterStops::AtUnwritable, &error);
  if (!FConverter) {
    if (error == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    throw std::invalid_argument("ICU has no converter for the code page \"" + name + "\" (" + u_errorName(error) + ")");
  }
  FIsUtf8 = ucnv_getType(FConverter.get()) == UCNV_UTF8;
}

TCodePage::TCodePage(const TCodePage& other) : TCodePage(other.FName) {}

TCodePage& TCodePage::operator=(const TCodePage& other) {
  if (this != &other) *this = TCodePage(other);
  return *this;
}

bool TCodePage::KeepsAscii() const {
  if (!HasStatelessBytes(FConverter.get())) return false;
  std::u16string decoded;
  for (int byte = 0; byte < 0x80; ++byte) {
    const char single = static_cast<char>(byte);
    Decode(std::string_view(&single, 1), decoded);
    if (decoded.size() != 1 || decoded[0] != static_cast<char16_t>(byte)) return false;
  }
  return true;
}

void TCodePage::Decode(std::string_view text, std::u16string& out) const {
  if (FIsUtf8) return Utf8ToUtf16(text, out);
  // The legacy multi-byte sets give no more UTF-16 units than bytes either,
  // so one pass into a buffer of the input's size is the usual case.
  const auto length = static_cast<int32_t>(text.size());
  out.resize(text.size() + 1);
  UErrorCode error = U_ZERO_ERROR;
  int32_t produced =
      ucnv_toUChars(FConverter.get(), out.data(), static_cast<int32_t>(out.size()), text.data(), length, &error);
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<std::size_t>(produced) + 1);
    error = U_ZERO_ERROR;
    produced =
        ucnv_toUChars(FConverter.get(), out.data(), static_cast<int32_t>(out.size()), text.data(), length, &error);
  }
  out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(produced) : 0);
}

std::optional<char> TCodePage::SingleByte(char16_t character) const {
  UErrorCode error = U_ZERO_ERROR;
  char bytes[8];
  const UChar source[1] = {character};
  const int32_t length = ucnv_fromUChars(FConverter.get(), bytes, sizeof bytes, source, 1, &error);
  if (U_FAILURE(error) || length != 1) return std::nullopt;
  // In a multi-byte code page a byte beyond ASCII is also part of other
  // characters, so it could never stand alone.
  if (ucnv_getMaxCharSize(FConverter.get()) > 1 && static_cast<unsigned char>(bytes[0]) >= 0x80) return std::nullopt;
  return bytes[0];
}

}  // namespace lorvane
