#include "io/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/UniqueFd.h"

namespace lorvane {

namespace {

// Small enough that a read of a big file reports often and answers a cancel
// quickly, large enough that the calls cost nothing.
constexpr std::size_t BytesPerRead = std::size_t{8} << 20;
// Where gathering bytes of unknown length starts.
constexpr std::size_t FirstGatherBytes = std::size_t{64} << 10;

TIoStatus NotRegularFile() { return TIoStatus::Failure("not a regular file", FailureOf(TFailureKind::NotRegularFile)); }

// An open descriptor being read, and how much has come of it so far.
struct TSource {
  int Fd;
  TProgress* Progress;
  std::int64_t Done = 0;
};

// Reads into `buffer` until `room` bytes are there or the end is reached;
// `got` tells how many arrived either way.
TIoStatus ReadUpTo(TSource& source, char* buffer, std::size_t room, std::size_t& got) {
  got = 0;
  while (got < room) {
    const ssize_t read = ::read(source.Fd, buffer + got, std::min(room - got, BytesPerRead));
    if (read < 0) {
      if (errno == EINTR) continue;
      return TIoStatus::FromErrno(errno);
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
    source.Done += read;
    if (!Advance(source.Progress, source.Done)) return TIoStatus::Cancelled();
  }
  return TIoStatus::Success();
}

// Bytes of a length not known in advance, doubling as they come. It grows
// with realloc because for large blocks the C library moves the pages
// rather than copying them, and pages not yet written cost no memory.
class TGatherBuffer {
 public:
  TGatherBuffer() = default;
  TGatherBuffer(const TGatherBuffer&) = delete;
  TGatherBuffer& operator=(const TGatherBuffer&) = delete;
  ~TGatherBuffer() { std::free(FData); }

  // Reads `source` to its end.
  TIoStatus ReadToEnd(TSource& source) {
    for (;;) {
      if (FSize == FCapacity && !Grow()) return TIoStatus::NotEnoughMemory();
      std::size_t got = 0;
      if (const TIoStatus status = ReadUpTo(source, FData + FSize, FCapacity - FSize, got); !status.Ok()) {
        return status;
      }
      FSize += got;
      if (FSize < FCapacity) return TIoStatus::Success();
    }
  }

  const char* Data() const { return FData; }
  std::size_t Size() const { return FSize; }

 private:
  bool Grow() {
    const std::size_t capacity = FCapacity == 0 ? FirstGatherBytes : FCapacity * 2;
    if (capacity < FCapacity) return false;
    void* grown = std::realloc(FData, capacity);
    if (grown == nullptr) return false;
    FData = static_cast<char*>(grown);
    FCapacity = capacity;
    return true;
  }

  char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
};

// Reads `source` to its end: the first `expected` bytes straight into the
// final buffer, and whatever follows them gathered and then joined on.
TIoStatus ReadExpecting(TSource& source, std::size_t expected, TFileContents& contents) {
  TLargeVector<char> bytes;
  std::size_t size = 0;
  if (expected > 0) {
    bytes.resize(expected + 1);
    if (const TIoStatus status = ReadUpTo(source, bytes.data(), expected, size); !status.Ok()) return status;
  }
  if (size == expected) {
    TGatherBuffer rest;
    if (const TIoStatus status = rest.ReadToEnd(source); !status.Ok()) return status;
    if (rest.Size() > 0) {
      TLargeVector<char> joined(size + rest.Size() + 1);
      if (size > 0) std::memcpy(joined.data(), bytes.data(), size);
      std::memcpy(joined.data() + size, rest.Data(), rest.Size());
      bytes = std::move(joined);
      size += rest.Size();
    }
  }
  if (size == 0) return TIoStatus::Success();
  bytes[size] = '\0';
  contents.Bytes = std::move(bytes);
  contents.Size = static_cast<std::int64_t>(size);
  return TIoStatus::Success();
}

// Reads the open `fd`, refusing folders, and anything but regular files and
// pipes unless `anyKind`.
TIoStatus ReadOpenFile(int fd, bool anyKind, TFileContents& contents, TProgress* progress) {
  contents = TFileContents();
  struct stat info {};
  if (::fstat(fd, &info) != 0) return TIoStatus::FromErrno(errno);
  if (S_ISDIR(info.st_mode)) return TIoStatus::FromErrno(EISDIR);
  if (!anyKind && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    return NotRegularFile();
  }
  const std::int64_t expected = S_ISREG(info.st_mode) ? std::max<std::int64_t>(info.st_size, 0) : 0;
  if (!BeginPhase(progress, TPhase::Reading, expected)) return TIoStatus::Cancelled();
  TSource source{fd, progress};
  try {
    return ReadExpecting(source, static_cast<std::size_t>(expected), contents);
  } catch (const std::bad_alloc&) {
    return TIoStatus::NotEnoughMemory();
  }
}

}  // namespace

TIoStatus ReadWholeFile(const std::string& path, TFileContents& contents, TProgress* progress) {
  contents = TFileContents();
  // Opening a FIFO waits for its writer; anything else is opened without
  // waiting, so a device that would block on open is refused at once.
  struct stat info {};
  const bool fifo = ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? 0 : O_NONBLOCK)));
  if (!fd.Valid()) return TIoStatus::FromErrno(errno);
  if (!fifo && ::fcntl(fd.Get(), F_SETFL, 0) != 0) return TIoStatus::FromErrno(errno);
  return ReadOpenFile(fd.Get(), false, contents, progress);
}

TIoStatus ReadWholeDescriptor(int fd, TFileContents& contents, TProgress* progress) {
  return ReadOpenFile(fd, true, contents, progress);
}

TIoStatus OpenRegularFile(const std::string& path, TUniqueFd& fd, std::int64_t& size) {
  // Opening a FIFO only to refuse it would let its writer in and then cut it
  // off, and the real read after would wait for a writer that is gone.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && S_ISFIFO(before.st_mode)) return NotRegularFile();
  fd = TUniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return TIoStatus::FromErrno(errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return TIoStatus::FromErrno(errno);
  if (S_ISDIR(info.st_mode)) return TIoStatus::FromErrno(EISDIR);
  if (!S_ISREG(info.st_mode)) return NotRegularFile();
  size = info.st_size;
  return TIoStatus::Success();
}

TIoStatus ReadAt(int fd, std::int64_t offset, char* into, std::size_t size, std::size_t& got) {
  got = 0;
  while (got < size) {
    const auto chunk = std::min(size - got, static_cast<std::size_t>(BytesPerRead));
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
