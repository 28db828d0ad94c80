#pragma once

#include <cstddef>

#include "support/IoStatus.h"

namespace lorvane {

struct TDirectWrite {
  TIoStatus Status = TIoStatus::Success();
  std::size_t Written = 0;
};

// Writes as much of a large block as the file system takes straight from
// memory to the disk (O_DIRECT), at the descriptor's current offset, and
// says how much that was; the caller writes the rest the ordinary way. A
// save of a big file then costs no second copy in the page cache, which is
// most of what an ordinary write of it costs. Writes nothing, and fails
// nothing, where the file system, the block's address or size, or the
// offset do not allow it.
TDirectWrite WriteDirect(int fd, const char* bytes, std::size_t size);

}  // namespace lorvane
