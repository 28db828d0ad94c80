#pragma once

#include <cstddef>

namespace lorvane {

// How many more descriptors this process may open under its limit on open
// files (RLIMIT_NOFILE, ulimit -n), counting those open now.
std::size_t FreeDescriptors();

}  // namespace lorvane
