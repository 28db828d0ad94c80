#include "encoding/Utf8Check.h"

#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lorvane {

namespace {

// One character at a time, sixteen bytes at a time through ASCII.
bool IsValidUtf8Scalar(const std::uint8_t* text, std::size_t length) {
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

#if defined(__x86_64__)

// Error classes of a byte pair (after Keiser and Lemire, "Validating UTF-8
// in less than one instruction per byte"): a bit is set when the pair is
// wrong in that way, looked up by the first byte's high and low nibble and
// the second byte's high nibble.
constexpr std::uint8_t TooShort = 1 << 0;          // lead byte, then no continuation
constexpr std::uint8_t TooLong = 1 << 1;           // ASCII, then a continuation
constexpr std::uint8_t Overlong3 = 1 << 2;         // E0 80..9F
constexpr std::uint8_t TooLarge = 1 << 3;          // F4 90..BF, F5..FF 90..BF
constexpr std::uint8_t Surrogate = 1 << 4;         // ED A0..BF
constexpr std::uint8_t Overlong2 = 1 << 5;         // C0, C1
constexpr std::uint8_t TooLarge1000 = 1 << 6;      // F5..FF 80..8F
constexpr std::uint8_t Overlong4 = 1 << 6;         // F0 80..8F
constexpr std::uint8_t TwoContinuations = 1 << 7;  // unless the pair ends a 3- or 4-byte character
// The classes that do not depend on the first byte's low nibble.
constexpr std::uint8_t Carry = TooShort | TooLong | TwoContinuations;

__attribute__((target("ssse3"))) inline __m128i Lookup(__m128i table, __m128i nibbles) {
  return _mm_shuffle_epi8(table, nibbles);
}

// Sixteen bytes a step: every byte is checked against the one, two and three
// before it, which is all a UTF-8 error can span.
__attribute__((target("ssse3"))) bool IsValidUtf8Ssse3(const std::uint8_t* text, std::size_t length) {
  const __m128i firstHigh = _mm_setr_epi8(TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,
                                          TwoContinuations, TwoContinuations, TwoContinuations, TwoContinuations,
                                          TooShort | Overlong2, TooShort, TooShort | Overlong3 | Surrogate,
                                          static_cast<char>(TooShort | TooLarge | TooLarge1000 | Overlong4));
  const __m128i firstLow = _mm_setr_epi8(
      static_cast<char>(Carry | Overlong3 | Overlong2 | Overlong4), static_cast<char>(Carry | Overlong2),
      static_cast<char>(Carry), static_cast<char>(Carry), static_cast<char>(Carry | TooLarge),
      static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
      static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
      static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
      static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000),
      static_cast<char>(Carry | TooLarge | TooLarge1000 | Surrogate),
      static_cast<char>(Carry | TooLarge | TooLarge1000), static_cast<char>(Carry | TooLarge | TooLarge1000));
  const __m128i secondHigh =
      _mm_setr_epi8(TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
                    static_cast<char>(TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4),
                    static_cast<char>(TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge),
                    static_cast<char>(TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge),
                    static_cast<char>(TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge), TooShort,
                    TooShort, TooShort, TooShort);
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  // The last three bytes of a block may start a character that the next
  // block ends.
  const __m128i incompleteLimits =
      _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                    static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));

  __m128i previous = _mm_setzero_si128();
  __m128i incomplete = _mm_setzero_si128();
  __m128i error = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (_mm_movemask_epi8(input) == 0) {
      error = _mm_or_si128(error, incomplete);
      incomplete = _mm_setzero_si128();
      previous = input;
      continue;
    }
    const __m128i previous1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i byte1High = Lookup(firstHigh, _mm_and_si128(_mm_srli_epi16(previous1, 4), lowNibble));
    const __m128i byte1Low = Lookup(firstLow, _mm_and_si128(previous1, lowNibble));
    const __m128i byte2High = Lookup(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), lowNibble));
    const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);
    const __m128i previous2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i previous3 = _mm_alignr_epi8(input, previous, 13);
    const __m128i third = _mm_subs_epu8(previous2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(previous3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error = _mm_or_si128(error, _mm_xor_si128(mustContinue, special));
    incomplete = _mm_subs_epu8(input, incompleteLimits);
    previous = input;
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF) return false;
  // The rest, from the start of the character the last block left open.
  std::size_t start = i;
  while (start > 0 && start + 3 > i && (text[start - 1] & 0xC0) == 0x80) --start;
  if (start > 0 && text[start - 1] >= 0xC0) --start;
  return IsValidUtf8Scalar(text + start, length - start);
}

#endif

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* text = reinterpret_cast<const std::uint8_t*>(bytes.data());
#if defined(__x86_64__)
  if (__builtin_cpu_supports("ssse3")) return IsValidUtf8Ssse3(text, bytes.size());
#endif
  return IsValidUtf8Scalar(text, bytes.size());
}

}  // namespace lorvane
