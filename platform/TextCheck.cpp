#include "platform/TextCheck.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

namespace lorvane {

namespace {

constexpr std::size_t DecodeChunkUnits = 1 << 16;

// How often each of the characters the loader cuts at occurs: LF, CR, NUL
// (which ends a field's text) and the separator.
class TCutCounts {
 public:
  explicit TCutCounts(char splitChar) {
    FKindOf.fill(NoKind);
    FKindOf['\n'] = 0;
    FKindOf['\r'] = 1;
    FKindOf['\0'] = 2;
    // A separator beyond ASCII is one byte only in a single-byte code page,
    // where every byte is a character of its own anyway.
    const auto separator = static_cast<unsigned char>(splitChar);
    if (separator != 0 && separator < FKindOf.size()) FKindOf[separator] = 3;
  }

  template <typename TUnit>
  void Add(const TUnit* begin, const TUnit* end) {
    for (const TUnit* unit = begin; unit != end; ++unit) {
      const auto value = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<TUnit>>(*unit));
      if (value < 0x80) ++FCounts[FKindOf[value]];
    }
  }

  bool operator==(const TCutCounts& other) const {
    return std::equal(FCounts.begin(), FCounts.begin() + NoKind, other.FCounts.begin());
  }

 private:
  static constexpr std::uint8_t NoKind = 4;
  std::array<std::uint8_t, 0x80> FKindOf{};
  std::array<std::int64_t, NoKind + 1> FCounts{};
};

// Converters whose bytes below 0x80 mean the same in every state; in any
// other (UTF-16, ISO-2022, HZ…) a field cut out of the bytes may not decode
// on its own.
bool HasStatelessBytes(const UConverter* converter) {
  switch (ucnv_getType(converter)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
    case UCNV_UTF8:
      return true;
    default:
      return false;
  }
}

}  // namespace

TTextCheck CheckText(std::string_view bytes, const std::string& encoding, char splitChar) {
  TTextCheck check;
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding.c_str(), &error), ucnv_close);
  if (U_FAILURE(error)) return check;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);

  TCutCounts decoded(splitChar);
  // No encoding gives more UTF-16 units than bytes, bar a substitute or two.
  std::u16string chunk(std::min(DecodeChunkUnits, bytes.size() + 16), u'\0');
  const char* source = bytes.data();
  const char* const sourceEnd = bytes.data() + bytes.size();
  for (;;) {
    UChar* target = chunk.data();
    error = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, chunk.data() + chunk.size(), &source, sourceEnd, nullptr, true, &error);
    decoded.Add(chunk.data(), target);
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_SUCCESS(error)) break;
    char invalid[32];
    int8_t invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
    check.BadOffset = (source - bytes.data()) - (U_SUCCESS(ignored) ? invalidLength : 0);
    check.Truncated = error == U_TRUNCATED_CHAR_FOUND;
    return check;
  }
  check.Valid = true;
  if (!HasStatelessBytes(converter.get())) return check;
  TCutCounts raw(splitChar);
  raw.Add(bytes.data(), bytes.data() + bytes.size());
  check.SplitsBytewise = raw == decoded;
  return check;
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* text = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t length = bytes.size();
  const auto continuation = [text](std::size_t at) { return (text[at] & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < length) {
    // Sixteen ASCII bytes at a time, the common case in delimited files.
    while (i + 16 <= length) {
      std::uint64_t words[2];
      std::memcpy(words, text + i, sizeof words);
      if (((words[0] | words[1]) & 0x8080808080808080ull) != 0) break;
      i += 16;
    }
    if (i >= length) break;
    const std::uint8_t lead = text[i];
    if (lead < 0x80) {
      ++i;
    } else if (lead < 0xC2) {
      return false;  // a stray continuation byte, or an overlong two-byte form
    } else if (lead < 0xE0) {
      if (i + 1 >= length || !continuation(i + 1)) return false;
      i += 2;
    } else if (lead < 0xF0) {
      if (i + 2 >= length || !continuation(i + 2)) return false;
      const std::uint8_t second = text[i + 1];
      // E0 would be overlong below A0; ED above 9F would be a surrogate.
      const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
      const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
      if (second < low || second > high) return false;
      i += 3;
    } else if (lead < 0xF5) {
      if (i + 3 >= length || !continuation(i + 2) || !continuation(i + 3)) return false;
      const std::uint8_t second = text[i + 1];
      // F0 would be overlong below 90; F4 above 8F would pass U+10FFFF.
      const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
      const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
      if (second < low || second > high) return false;
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace lorvane
