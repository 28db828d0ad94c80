#include "external/RunMerge.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/FileRead.h"
#include "output/RowBuffer.h"

namespace lorvane {

namespace {

constexpr const char* ShortRunReason = "a temporary file became shorter while it was read";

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

  // Appends exactly `size` bytes to `out`.
  TIoStatus Read(std::string& out, std::size_t size) {
    out.reserve(out.size() + size);
    while (size > 0) {
      if (FPosition == FEnd) {
        if (TIoStatus status = Fill(); !status.Ok()) return status;
        if (FEnd == 0) return TIoStatus::Failure(ShortRunReason, FailureOf(TFailureKind::DamagedRun));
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

// Where each key of a row lies in its key record: start and length.
using TKeySpans = std::vector<std::pair<std::size_t, std::size_t>>;

// The row at the head of one run, with its keys.
class TRunHead {
 public:
  TRunHead(const TSortRun& run, std::size_t keyCount, std::size_t bufferBytes)
      : FFile(run.File.Get(), bufferBytes), FSpans(keyCount) {}

  // Moves to the run's next row; `got` false when the run is used up.
  TIoStatus Advance(bool& got) {
    Row.clear();
    Keys.clear();
    std::uint64_t rowLength = 0;
    if (TIoStatus status = FFile.ReadIfAny(Keys, sizeof rowLength, got); !status.Ok() || !got) return status;
    std::memcpy(&rowLength, Keys.data(), sizeof rowLength);
    for (auto& [start, length] : FSpans) {
      std::uint32_t size = 0;
      if (TIoStatus status = FFile.Read(Keys, sizeof size); !status.Ok()) return status;
      std::memcpy(&size, Keys.data() + Keys.size() - sizeof size, sizeof size);
      start = Keys.size();
      length = size;
      if (TIoStatus status = FFile.Read(Keys, size); !status.Ok()) return status;
    }
    return FFile.Read(Row, static_cast<std::size_t>(rowLength));
  }

  // The run key of key `k` of this row.
  std::string_view Key(std::size_t k) const { return KeyIn(Keys, FSpans, k); }

  // Keeps this row's keys in `record` and `spans`, reusing their room, for
  // comparing later rows with it (see SameKeys).
  void CopyKeys(std::string& record, TKeySpans& spans) const {
    record = Keys;
    spans = FSpans;
  }

  // Whether this row's keys equal those kept by CopyKeys.
  bool SameKeys(const std::string& record, const TKeySpans& spans) const {
    for (std::size_t k = 0; k < FSpans.size(); ++k) {
      if (TKeyOrder::CompareRunKeys(Key(k), KeyIn(record, spans, k)) != 0) return false;
    }
    return true;
  }

  std::string Row;
  std::string Keys;  // the row's key record

 private:
  static std::string_view KeyIn(const std::string& record, const TKeySpans& spans, std::size_t k) {
    const auto [start, length] = spans[k];
    return std::string_view(record).substr(start, length);
  }

  TRunReader FFile;
  TKeySpans FSpans;  // where each key lies in Keys
};

// Writes the head's row, after its key record where runs are merged into
// one, into `buffer`, which gathers for `out`. A row longer than the buffer
// goes straight out rather than into a buffer grown to its size.
TIoStatus WriteHead(const TRunHead& head, TRowBuffer& buffer, TOutputSink& out, std::size_t outputBytes, bool intoRun) {
  if (intoRun) {
    if (TIoStatus status = buffer.Put(head.Keys.data(), head.Keys.size(), head.Keys.data(), 0); !status.Ok()) {
      return status;
    }
  }
  if (head.Row.size() <= outputBytes) return buffer.Put(head.Row.data(), head.Row.size(), head.Row.data(), 0);
  if (TIoStatus status = buffer.Flush(); !status.Ok()) return status;
  return out.Write(head.Row.data(), head.Row.size());
}

}  // namespace

TIoStatus MergeRuns(std::vector<TSortRun>& runs, std::span<const TKeyOrder> sortKeys, TOutputSink& out, bool intoRun,
                    std::size_t bufferBytes, std::size_t outputBytes, std::int64_t* dropped) {
  std::vector<TRunHead> heads;
  heads.reserve(runs.size());
  for (const TSortRun& run : runs) heads.emplace_back(run, sortKeys.size(), bufferBytes);

  // True when the head of run a goes after that of run b.
  const auto after = [&heads, &sortKeys](std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < sortKeys.size(); ++k) {
      const int c = TKeyOrder::CompareRunKeys(heads[a].Key(k), heads[b].Key(k));
      if (c != 0) return sortKeys[k].Key().Ascending ? c > 0 : c < 0;
    }
    return a > b;
  };
  std::vector<std::size_t> heap;
  for (std::size_t r = 0; r < heads.size(); ++r) {
    bool got = false;
    if (TIoStatus status = heads[r].Advance(got); !status.Ok()) return status;
    if (got) heap.push_back(r);
  }
  std::make_heap(heap.begin(), heap.end(), after);

  TRowBuffer buffer(out, outputBytes);
  // The keys of the row written last, while repeated rows are dropped: one
  // record, whose room is used again for each row, however many keys.
  bool anyWritten = false;
  std::string lastRecord;
  TKeySpans lastSpans;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), after);
    TRunHead& head = heads[heap.back()];
    if (dropped != nullptr && anyWritten && head.SameKeys(lastRecord, lastSpans)) {
      ++*dropped;
    } else if (TIoStatus status = WriteHead(head, buffer, out, outputBytes, intoRun); !status.Ok()) {
      return status;
    } else if (dropped != nullptr) {
      head.CopyKeys(lastRecord, lastSpans);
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
  return buffer.Flush();
}

}  // namespace lorvane
