/*
 * Reads regular files, either whole into memory or piecewise at chosen offsets. Both ways of
 * opening check the kind of file on the descriptor already open, so the file examined is the one
 * read. The size taken then bounds a whole read, while ReadAt works on its caller's descriptor and
 * neither reports progress nor answers a cancel.
 */
#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/UniqueFd.h"

namespace lorvane {

namespace {

// Small enough that a read of a big file reports often and answers a cancel
// quickly, large enough that the calls cost nothing.
constexpr std::int64_t BytesPerRead = std::int64_t{8} << 20;

}  // namespace

TIoStatus ReadWholeFile(const std::string& path, TFileContents& contents, TProgress* progress) {
  contents = TFileContents();
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before its type could
  // be checked.
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return TIoStatus::FromErrno(errno);

  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return TIoStatus::FromErrno(errno);
  if (S_ISDIR(info.st_mode)) return TIoStatus::FromErrno(EISDIR);
  if (!S_ISREG(info.st_mode)) return TIoStatus::Failure("not a regular file");

  const std::int64_t size = info.st_size;
  if (size <= 0) return TIoStatus::Success();

  if (!BeginPhase(progress, TPhase::Reading, size)) return TIoStatus::Cancelled();
  TLargeVector<char> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size) + 1);
  } catch (const std::bad_alloc&) {
    return TIoStatus::Failure(NotEnoughMemoryReason);
  }
  bytes[static_cast<std::size_t>(size)] = '\0';

  std::int64_t done = 0;
  // A read may return less than asked, so done advances by what came: a 20 MiB file takes at least
  // three reads, of 8, 8 and 4 MiB.
  while (done < size) {
    const auto chunk = static_cast<std::size_t>(std::min(size - done, BytesPerRead));
    const ssize_t got = ::read(fd.Get(), bytes.data() + done, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return TIoStatus::FromErrno(errno);
    }
    if (got == 0) return TIoStatus::Failure("the file became shorter while it was read");
    done += got;
    if (!Advance(progress, done)) return TIoStatus::Cancelled();
  }
  // Handed over only when complete, so a failure or cancel in the loop leaves contents empty.
  contents.Bytes = std::move(bytes);
  contents.Size = size;
  return TIoStatus::Success();
}

// After a refusal by type, fd still holds the open descriptor and size is unchanged, so the status
// has to be looked at first.
TIoStatus OpenRegularFile(const std::string& path, TUniqueFd& fd, std::int64_t& size) {
  fd = TUniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return TIoStatus::FromErrno(errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return TIoStatus::FromErrno(errno);
  if (S_ISDIR(info.st_mode)) return TIoStatus::FromErrno(EISDIR);
  if (!S_ISREG(info.st_mode)) return TIoStatus::Failure("not a regular file");
  size = info.st_size;
  return TIoStatus::Success();
}

TIoStatus ReadAt(int fd, std::int64_t offset, char* into, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const auto chunk = std::min(size - got, static_cast<std::size_t>(BytesPerRead));
    // pread leaves the descriptor's own position alone, so calls do not depend on the order of
    // their offsets.
    const ssize_t done = ::pread(fd, into + got, chunk, offset + static_cast<std::int64_t>(got));
    if (done < 0) {
      if (errno == EINTR) continue;
      return TIoStatus::FromErrno(errno);
    }
    if (done == 0) break;
    got += static_cast<std::size_t>(done);
  }
  return TIoStatus::Success();
}

}  // namespace lorvane
