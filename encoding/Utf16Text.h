#pragma once

#include <string>
#include <string_view>

namespace lorvane {

// UTF-16 `units` as UTF-8 in `utf8`, and UTF-8 `utf8` as UTF-16 in `units`:
// ill-formed units or bytes become U+FFFD. Throws std::bad_alloc when
// memory runs out (the only way ICU's conversion fails on buffers made to
// size).
void Utf16ToUtf8(std::u16string_view units, std::string& utf8);
void Utf8ToUtf16(std::string_view utf8, std::u16string& units);

}  // namespace lorvane
