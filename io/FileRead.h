#pragma once

#include <cstdint>
#include <string>

#include "io/UniqueFd.h"
#include "support/IoStatus.h"
#include "support/LargeAllocator.h"
#include "support/Progress.h"

namespace lorvane {

// A whole file in memory: Size bytes followed by one spare zero byte.
struct TFileContents {
  TLargeVector<char> Bytes;
  std::int64_t Size = 0;
};

// Reads the file at `path` to its end, in one piece. Regular files and
// pipes (a FIFO, a shell's `<(...)`) are read; opening a FIFO waits for its
// writer, as any reader does. Folders and devices are refused, so a
// never-ending device cannot fill the memory. An empty file succeeds with
// Size 0 and no buffer.
TIoStatus ReadWholeFile(const std::string& path, TFileContents& contents, TProgress* progress = nullptr);

// Reads the open descriptor `fd` (a file, a pipe, a terminal) from where it
// stands to its end. Only a folder is refused.
//
// Both read until read() says the end is reached, whatever size fstat
// reported: files in /proc and /sys report 0 or a page and deliver
// something else, and a file may grow or shrink while it is read. A regular
// file of the size it reports costs that size plus one byte and is read
// straight into place; anything else is gathered first and copied once into
// a buffer of its final size. Sizes are 64-bit.
//
// Both report the bytes read as the Reading phase (of the reported size,
// or of unknown length); a cancel leaves `contents` empty.
TIoStatus ReadWholeDescriptor(int fd, TFileContents& contents, TProgress* progress = nullptr);

// Opens the regular file at `path` for reading, refusing folders, FIFOs and
// devices (what is read twice must stay where it is), and gives its size.
TIoStatus OpenRegularFile(const std::string& path, TUniqueFd& fd, std::int64_t& size);

// Reads from `fd` at `offset` until `size` bytes are in or the file ends;
// `got` says how many came (fewer only at the end of the file).
TIoStatus ReadAt(int fd, std::int64_t offset, char* into, std::size_t size, std::size_t& got);

}  // namespace lorvane
