/*
 * Hands a block to write() piece by piece; what went out before a failure stays written.
 */
#include "io/FdSink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io/WriteLimit.h"

namespace lorvane {

TIoStatus WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, bytes, std::min(size, MaxBytesPerWrite));
    if (done < 0) {
      if (errno == EINTR) continue;
      return TIoStatus::FromErrno(errno);
    }
    // Zero bytes taken sets no errno, and trying again could loop forever.
    if (done == 0) return TIoStatus::FromErrno(EIO);
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return TIoStatus::Success();
}

}  // namespace lorvane
