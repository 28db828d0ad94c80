/*
 * Reads the length-prefixed keys of a run's record through a window that is either the record's
 * in-memory start or a block read from disk. Skipping equal keys compares raw bytes first, then
 * rewinds and walks the lengths, since bytes can stop agreeing in the middle of a key.
 */
#include "external/KeyRecord.h"

#include <algorithm>

#include "io/FileRead.h"

namespace lorvane {

TIoStatus ShortRun() {
  return TIoStatus::Failure("a temporary file became shorter while it was read", FailureOf(TFailureKind::DamagedRun));
}

TIoStatus ReadRunBytes(int fd, std::int64_t offset, char* into, std::size_t size) {
  std::size_t got = 0;
  if (TIoStatus status = ReadAt(fd, offset, into, size, got); !status.Ok()) return status;
  return got == size ? TIoStatus::Success() : ShortRun();
}

bool TKeyReader::TakeRead(std::uint64_t size, const char*& bytes) {
  // The first test keeps the unsigned subtraction in the second from wrapping.
  if (FAt > FRecord.Size || size > FRecord.Size - FAt) {
    FFailure = ShortRun();
    return false;
  }
  // SkipSame moves the position back, so a reader whose window is a later block can need the
  // in-memory start again.
  if (size <= FRecord.Start.size() && FAt <= FRecord.Start.size() - size) {
    FWindow = FRecord.Start.data();
    FWindowAt = 0;
    FWindowEnd = FRecord.Start.size();
  } else {
    // A key longer than a block is read whole: comparing it needs all of it.
    FBlock.resize(static_cast<std::size_t>(std::min(FRecord.Size - FAt, std::max<std::uint64_t>(size, FBlockBytes))));
    FFailure = ReadRunBytes(FRecord.Fd, FRecord.Offset + static_cast<std::int64_t>(FAt), FBlock.data(), FBlock.size());
    if (!FFailure.Ok()) return false;
    FWindow = FBlock.data();
    FWindowAt = FAt;
    FWindowEnd = FAt + FBlock.size();
  }
  bytes = FWindow + (FAt - FWindowAt);
  FAt += size;
  return true;
}

bool TKeyReader::SkipTo(std::uint64_t end, std::size_t& count) {
  while (FAt < end) {
    const std::uint64_t key = FAt;
    std::uint64_t length = 0;
    if (!TakeLength(length)) return false;
    // A key that crosses `end` is not counted, and the position returns to its length: with two
    // 3-byte entries and `end` 5 bytes on, one is counted and reading resumes at the second.
    if (FAt > end || length > end - FAt) {
      FAt = key;
      break;
    }
    FAt += length;
    ++count;
  }
  return true;
}

bool TKeyReader::SkipSame(TKeyReader& a, TKeyReader& b, std::size_t& count) {
  const std::uint64_t startA = a.FAt;
  const std::uint64_t startB = b.FAt;
  const std::uint64_t room =
      std::min(a.FRecord.Size - std::min(startA, a.FRecord.Size), b.FRecord.Size - std::min(startB, b.FRecord.Size));
  std::uint64_t same = 0;
  while (same < room) {
    const std::uint64_t chunk = std::min<std::uint64_t>(a.FBlockBytes, room - same);
    const char* bytesA = nullptr;
    const char* bytesB = nullptr;
    // On false, the failure is in whichever reader could not read.
    if (!a.Take(chunk, bytesA) || !b.Take(chunk, bytesB)) return false;
    const auto agree = static_cast<std::uint64_t>(std::mismatch(bytesA, bytesA + chunk, bytesB).first - bytesA);
    same += agree;
    if (agree < chunk) break;
  }
  a.FAt = startA;
  b.FAt = startB;
  if (!a.SkipTo(startA + same, count)) return false;
  // The skipped bytes are identical, so b's keys end at the same distances as a's and need no walk
  // of their own.
  b.FAt = startB + (a.FAt - startA);
  return true;
}

}  // namespace lorvane
