#pragma once

#include <cstddef>

namespace lorvane {

// The most bytes one write() is asked to take. Linux moves at most 2 GiB
// less a page in one call whatever the count, and other systems refuse a
// count above INT_MAX outright; a gibibyte stays clear of both, is a whole
// number of any block size a direct write needs, and makes the calls too
// few to cost anything.
inline constexpr std::size_t MaxBytesPerWrite = std::size_t{1} << 30;

}  // namespace lorvane
