#include "io/DirectWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "io/WriteLimit.h"

namespace lorvane {

namespace {

// Smaller blocks gain nothing worth the extra calls.
constexpr std::size_t SmallestDirectBlock = std::size_t{8} << 20;

struct TAlignment {
  std::size_t Memory = 0;
  std::size_t Offset = 0;
};

TAlignment DirectAlignment(int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &info) != 0 || (info.stx_mask & STATX_DIOALIGN) == 0) return {};
  return {info.stx_dio_mem_align, info.stx_dio_offset_align};
}

// Sets or clears O_DIRECT; false when the descriptor refuses it.
bool SetDirect(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
}

}  // namespace

TDirectWrite WriteDirect(int fd, const char* bytes, std::size_t size) {
  if (size < SmallestDirectBlock) return {};
  const TAlignment alignment = DirectAlignment(fd);
  if (alignment.Memory == 0 || alignment.Offset == 0) return {};
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  if (offset < 0 || static_cast<std::uint64_t>(offset) % alignment.Offset != 0 ||
      reinterpret_cast<std::uintptr_t>(bytes) % alignment.Memory != 0) {
    return {};
  }
  // Every piece must be a whole number of blocks.
  const std::size_t block = std::max(alignment.Memory, alignment.Offset);
  const std::size_t direct = size / block * block;
  const std::size_t largestPiece = MaxBytesPerWrite / block * block;
  if (!SetDirect(fd, true)) return {};

  TDirectWrite result;
  while (result.Written < direct) {
    const ssize_t done = ::write(fd, bytes + result.Written, std::min(direct - result.Written, largestPiece));
    if (done < 0 && errno == EINTR) continue;
    // A file system that turns direct writes down after all leaves the
    // whole block to the ordinary write.
    if (done < 0 && errno == EINVAL && result.Written == 0) break;
    if (done < 0) {
      result.Status = TIoStatus::FromErrno(errno);
      break;
    }
    if (done == 0) {
      result.Status = TIoStatus::FromErrno(EIO);
      break;
    }
    result.Written += static_cast<std::size_t>(done);
    // What follows a short write off the block grid goes the ordinary way.
    if (static_cast<std::size_t>(done) % block != 0) break;
  }
  if (!SetDirect(fd, false) && result.Status.Ok()) result.Status = TIoStatus::FromErrno(errno);
  return result;
}

}  // namespace lorvane
