#pragma once

#include <string_view>

namespace lorvane {

// Whether `bytes` are well-formed UTF-8: sixteen bytes a step with SSSE3,
// one character a step without.
bool IsValidUtf8(std::string_view bytes);

}  // namespace lorvane
