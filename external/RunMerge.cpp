#include "external/RunMerge.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "external/KeyRecord.h"
#include "io/FileRead.h"
#include "output/RowBuffer.h"

namespace lorvane {

namespace {

// Reads one temporary file from its start, through a buffer.
class TRunReader {
 public:
  TRunReader(int fd, std::size_t bufferBytes) : FFd(fd), FBytes(bufferBytes) {}

  // Appends exactly `size` bytes to `out`, as Read does, where the file
  // has any left; `got` false where it ends right here.
  TIoStatus ReadIfAny(std::string& out, std::size_t size, bool& got) {
    got = false;
    if (FPosition == FEnd) {
      if (TIoStatus status = Fill(); !status.Ok()) return status;
      if (FEnd == 0) return TIoStatus::Success();
    }
    got = true;
    return Read(out, size);
  }

  // Moves past `size` bytes without reading them.
  void Skip(std::uint64_t size) {
    const std::size_t buffered = FEnd - FPosition;
    if (size <= buffered) {
      FPosition += static_cast<std::size_t>(size);
      return;
    }
    FOffset += static_cast<std::int64_t>(size - buffered);
    FPosition = FEnd;
  }

  // Where in the file the next byte read comes from.
  std::int64_t Position() const { return FOffset - static_cast<std::int64_t>(FEnd - FPosition); }

  // Appends exactly `size` bytes to `out`.
  TIoStatus Read(std::string& out, std::size_t size) {
    out.reserve(out.size() + size);
    while (size > 0) {
      if (FPosition == FEnd) {
        if (TIoStatus status = Fill(); !status.Ok()) return status;
        if (FEnd == 0) return ShortRun();
      }
      const std::size_t part = std::min(size, FEnd - FPosition);
      out.append(FBytes.data() + FPosition, part);
      FPosition += part;
      size -= part;
    }
    return TIoStatus::Success();
  }

 private:
  TIoStatus Fill() {
    FPosition = 0;
    TIoStatus status = ReadAt(FFd, FOffset, FBytes.data(), FBytes.size(), FEnd);
    FOffset += static_cast<std::int64_t>(FEnd);
    return status;
  }

  int FFd;
  std::vector<char> FBytes;
  std::int64_t FOffset = 0;
  std::size_t FPosition = 0;
  std::size_t FEnd = 0;
};

// The row at the head of one run, with its keys: as many of their first
// bytes as a read buffer holds, the rest left in the run.
class TRunHead {
 public:
  TRunHead(const TSortRun& run, std::size_t bufferBytes)
      : FFile(run.File.Get(), bufferBytes), FStartBytes(bufferBytes) {
    Keys.Fd = run.File.Get();
  }

  // Moves to the run's next row; `got` false when the run is used up.
  TIoStatus Advance(bool& got) {
    Row.clear();
    FLengths.clear();
    if (TIoStatus status = FFile.ReadIfAny(FLengths, 2 * sizeof(std::uint64_t), got); !status.Ok() || !got) {
      return status;
    }
    std::uint64_t lengths[2] = {};
    std::memcpy(lengths, FLengths.data(), sizeof lengths);
    Keys.Offset = FFile.Position();
    Keys.Size = lengths[1];
    Keys.Start.clear();
    const auto start = static_cast<std::size_t>(std::min<std::uint64_t>(Keys.Size, FStartBytes));
    if (TIoStatus status = FFile.Read(Keys.Start, start); !status.Ok()) return status;
    FFile.Skip(Keys.Size - start);
    return FFile.Read(Row, static_cast<std::size_t>(lengths[0]));
  }

  std::string Row;
  TKeyRecord Keys;

 private:
  TRunReader FFile;
  std::size_t FStartBytes;
  std::string FLengths;
};

// From this many keys on that two rows tie on, the rest of their key
// records are compared as bytes first, skipping the keys that are the same
// bytes in both: a wide table's duplicates tie on all their many keys.
constexpr std::size_t KeysBeforeBytes = 4;

// Negative, zero or positive as the row of key record `a` goes before, with
// or after that of `b` by `order`'s keys, most significant first, each in
// its direction; a failure to read them goes to `status`.
int CompareRecords(const TKeyRecord& a, const TKeyRecord& b, const TRunOrder& order, std::size_t blockBytes,
                   TIoStatus& status) {
  TKeyReader readA(a, blockBytes);
  TKeyReader readB(b, blockBytes);
  const auto failed = [&] {
    status = readA.Failure().Ok() ? readB.Failure() : readA.Failure();
    return 0;
  };
  for (std::size_t k = 0; k < order.size();) {
    if (k >= KeysBeforeBytes) {
      if (!TKeyReader::SkipSame(readA, readB, k)) return failed();
      if (k == order.size()) break;
    }
    std::string_view keyA;
    std::string_view keyB;
    if (!readA.Next(keyA) || !readB.Next(keyB)) return failed();
    const int c = order.Compare(k, keyA, keyB);
    if (c != 0) return order.Key(k).Ascending ? c : -c;
    ++k;
  }
  return 0;
}

// Writes the head's row, after its key record where runs are merged into
// one, into `buffer`, which gathers for `out`. A row longer than the buffer
// goes straight out rather than into a buffer grown to its size.
TIoStatus WriteHead(const TRunHead& head, TRowBuffer& buffer, TOutputSink& out, std::size_t outputBytes,
                    std::size_t blockBytes, bool intoRun) {
  if (intoRun) {
    const std::uint64_t lengths[] = {head.Row.size(), head.Keys.Size};
    if (TIoStatus status = buffer.PutBytes(reinterpret_cast<const char*>(lengths), sizeof lengths); !status.Ok()) {
      return status;
    }
    const auto put = [&buffer](std::string_view bytes) { return buffer.PutBytes(bytes.data(), bytes.size()); };
    if (TIoStatus status = TKeyReader::ForEachBlock(head.Keys, blockBytes, put); !status.Ok()) return status;
  }
  if (head.Row.size() <= outputBytes) return buffer.Put(head.Row.data(), head.Row.size(), head.Row.data(), 0);
  if (TIoStatus status = buffer.Flush(); !status.Ok()) return status;
  return out.Write(head.Row.data(), head.Row.size());
}

}  // namespace

TIoStatus MergeRuns(std::vector<TSortRun>& runs, const TRunOrder& order, TOutputSink& out, bool intoRun,
                    std::size_t bufferBytes, std::size_t outputBytes, std::int64_t* dropped) {
  std::vector<TRunHead> heads;
  heads.reserve(runs.size());
  for (const TSortRun& run : runs) heads.emplace_back(run, bufferBytes);

  // A comparison that cannot read its keys leaves its failure here, and the
  // merge stops once the heap is left whole.
  TIoStatus unread = TIoStatus::Success();
  // True when the head of run a goes after that of run b.
  const auto after = [&](std::size_t a, std::size_t b) {
    const int c = CompareRecords(heads[a].Keys, heads[b].Keys, order, bufferBytes, unread);
    return c != 0 ? c > 0 : a > b;
  };
  std::vector<std::size_t> heap;
  for (std::size_t r = 0; r < heads.size(); ++r) {
    bool got = false;
    if (TIoStatus status = heads[r].Advance(got); !status.Ok()) return status;
    if (got) heap.push_back(r);
  }
  std::make_heap(heap.begin(), heap.end(), after);

  TRowBuffer buffer(out, outputBytes);
  // The keys of the row written last, while repeated rows are dropped: their
  // start, whose room is used again for each row, and where the rest lies.
  bool anyWritten = false;
  TKeyRecord lastKeys;
  while (unread.Ok() && !heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    TRunHead& head = heads[heap.back()];
    if (dropped != nullptr && anyWritten && CompareRecords(head.Keys, lastKeys, order, bufferBytes, unread) == 0) {
      ++*dropped;
    } else if (TIoStatus status = WriteHead(head, buffer, out, outputBytes, bufferBytes, intoRun); !status.Ok()) {
      return status;
    } else if (dropped != nullptr) {
      lastKeys = head.Keys;
      anyWritten = true;
    }
    bool got = false;
    if (TIoStatus status = head.Advance(got); !status.Ok()) return status;
    if (got) {
      std::push_heap(heap.begin(), heap.end(), after);
    } else {
      heap.pop_back();
    }
  }
  if (!unread.Ok()) return unread;
  return buffer.Flush();
}

}  // namespace lorvane
