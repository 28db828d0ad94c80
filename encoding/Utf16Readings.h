#pragma once

#include <string_view>

namespace lorvane {

// "UTF-16LE" or "UTF-16BE" when a file without a byte-order mark reads
// better as UTF-16 in that order than byte by byte, judged from `start`,
// the file's first bytes; else nothing.
const char* Utf16ByItsReadings(std::string_view start);

}  // namespace lorvane
