#pragma once

#include <cstring>

namespace lorvane {

// The bytes that end lines: an LF ends a row, and a CR is no text of a field.
inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

// Makes every CR from `begin` up to `end` a NUL: a field's text ends at its
// first CR, as at its separator.
inline void ZeroCarriageReturns(char* begin, char* end) {
  while ((begin = static_cast<char*>(std::memchr(begin, CR, static_cast<std::size_t>(end - begin)))) != nullptr) {
    *begin++ = '\0';
  }
}

}  // namespace lorvane
