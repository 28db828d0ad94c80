#pragma once

#include <cstdint>
#include <string>

#include "platform/IoStatus.h"
#include "platform/LargeAllocator.h"
#include "platform/Progress.h"
#include "platform/UniqueFd.h"

namespace lorvane {

// A whole file in memory: Size bytes followed by one spare zero byte.
struct TFileContents {
  TLargeVector<char> Bytes;
  std::int64_t Size = 0;
};

// Reads the regular file at `path` in one piece. An empty file succeeds with
// Size 0 and no buffer. Folders, FIFOs and devices are refused rather than
// read, so nothing can block here. A file that shrinks while it is read is a
// failure; bytes appended meanwhile are not read. Sizes are 64-bit and the
// read loops, since one read() returns at most about 2 GiB. Reports the
// bytes read as the Reading phase; a cancel leaves `contents` empty.
TIoStatus ReadWholeFile(const std::string& path, TFileContents& contents, TProgress* progress = nullptr);

// Opens the regular file at `path` for reading, refusing folders, FIFOs and
// devices as ReadWholeFile does, and gives its size.
TIoStatus OpenRegularFile(const std::string& path, TUniqueFd& fd, std::int64_t& size);

// Reads from `fd` at `offset` until `size` bytes are in or the file ends;
// `got` says how many came (fewer only at the end of the file).
TIoStatus ReadAt(int fd, std::int64_t offset, char* into, std::size_t size, std::size_t& got);

}  // namespace lorvane
