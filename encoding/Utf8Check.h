#pragma once

#include <algorithm>
#include <string_view>

namespace lorvane {

// Whether `bytes` are well-formed UTF-8: sixteen bytes a step with SSSE3,
// one character a step without.
bool IsValidUtf8(std::string_view bytes);

// Whether `bytes` are ASCII alone, which every code page the program reads
// as text, UTF-8 included, takes for the same characters unless it shifts
// between states (see TCodePage::KeepsAscii).
inline bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

}  // namespace lorvane
