#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/IoStatus.h"

namespace lorvane {

// The failure of a run that holds less than was written to it.
TIoStatus ShortRun();

// The keys of one row of a run (see WriteRun), as a merge holds them: where
// they lie in the run, and their first bytes, up to a bound. A wide table's
// record is far longer than the few keys a comparison mostly needs, so the
// rest stays on disk until a comparison comes to it.
struct TKeyRecord {
  int Fd = -1;
  std::int64_t Offset = 0;  // where the keys start in the run
  std::uint64_t Size = 0;
  std::string Start;  // the first bytes, all of them where the record is short
};

// Reads the keys of a key record in turn, from its start in memory and then
// from its run, a block at a time. A read that fails says so by false, and
// Failure() tells why.
class TKeyReader {
 public:
  TKeyReader(const TKeyRecord& record, std::size_t blockBytes)
      : FRecord(record), FBlockBytes(blockBytes), FWindow(record.Start.data()), FWindowEnd(record.Start.size()) {}

  // The next key, valid until the next call.
  bool Next(std::string_view& key) {
    std::uint64_t length = 0;
    const char* bytes = nullptr;
    if (!TakeLength(length) || !Take(length, bytes)) return false;
    key = std::string_view(bytes, static_cast<std::size_t>(length));
    return true;
  }

  // Moves both readers past the keys, from where each stands, whose bytes
  // are the same in both, and adds how many they are to `count`: the same
  // bytes are equal keys in any order, found without reading key by key.
  static bool SkipSame(TKeyReader& a, TKeyReader& b, std::size_t& count);

  const TIoStatus& Failure() const { return FFailure; }

  // Hands all of the record's bytes to `take`, a block at a time, until it
  // returns a failure.
  template <typename TTake>
  static TIoStatus ForEachBlock(const TKeyRecord& record, std::size_t blockBytes, TTake take);

 private:
  // Points `bytes` at the record's next `size` bytes and moves past them.
  bool Take(std::uint64_t size, const char*& bytes) {
    if (FAt >= FWindowAt && FAt <= FWindowEnd && size <= FWindowEnd - FAt) {
      bytes = FWindow + (FAt - FWindowAt);
      FAt += size;
      return true;
    }
    return TakeRead(size, bytes);
  }
  // Reads the length before a key: seven bits a byte from the lowest, the
  // top bit set on every byte but the last.
  bool TakeLength(std::uint64_t& length) {
    length = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      const char* byte = nullptr;
      if (!Take(1, byte)) return false;
      const auto bits = static_cast<unsigned char>(*byte);
      length |= std::uint64_t{bits & 0x7Fu} << shift;
      if (bits < 0x80) return true;
    }
    FFailure = ShortRun();
    return false;
  }
  // The same where the bytes are not at hand: reads them from the run.
  bool TakeRead(std::uint64_t size, const char*& bytes);
  // Moves past the keys that end by `end`, counting them into `count`.
  bool SkipTo(std::uint64_t end, std::size_t& count);

  const TKeyRecord& FRecord;
  std::size_t FBlockBytes;
  std::uint64_t FAt = 0;  // where the reading stands in the record
  // The record's bytes at hand, from FWindowAt to FWindowEnd: its start, or
  // a block read from the run into FBlock.
  const char* FWindow;
  std::uint64_t FWindowAt = 0;
  std::uint64_t FWindowEnd;
  std::string FBlock;
  TIoStatus FFailure = TIoStatus::Success();
};

// Reads `size` bytes of a run at `offset` into `into`; a run that ends
// before them is damaged.
TIoStatus ReadRunBytes(int fd, std::int64_t offset, char* into, std::size_t size);

template <typename TTake>
TIoStatus TKeyReader::ForEachBlock(const TKeyRecord& record, std::size_t blockBytes, TTake take) {
  if (TIoStatus status = take(std::string_view(record.Start)); !status.Ok()) return status;
  std::string block;
  for (std::uint64_t at = record.Start.size(); at < record.Size;) {
    block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, record.Size - at)));
    if (TIoStatus status =
            ReadRunBytes(record.Fd, record.Offset + static_cast<std::int64_t>(at), block.data(), block.size());
        !status.Ok()) {
      return status;
    }
    if (TIoStatus status = take(std::string_view(block)); !status.Ok()) return status;
    at += block.size();
  }
  return TIoStatus::Success();
}

}  // namespace lorvane
