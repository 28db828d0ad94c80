#include "merge/LineChunks.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "document/TextLoader.h"
#include "platform/FileRead.h"

namespace lorvane {

namespace {

// Why loading would not read the file as the bytes it holds, judged from
// `piece`, or nothing when it would. Loading reads the whole file as it
// stands exactly when all of it is valid in the locale's character set,
// with no byte-order mark and no separator byte inside a character; pieces
// cut at line breaks are all valid exactly when the file is. Only the
// file's start (`atStart`) can hold a mark: the same bytes at the start of
// a later piece are a character of a line.
std::optional<std::string> NotAsItStands(std::string_view piece, bool atStart, const TEncodingRequest& request,
                                         char splitChar) {
  if (!atStart && ReadsAsItStands(piece, request, splitChar)) return std::nullopt;
  const TEncodingDecision encoding = DecideEncoding(piece, request, splitChar);
  if (atStart && !encoding.Error.empty()) return encoding.Error;
  if (atStart && encoding.Error.empty() && encoding.Source == TEncodingSource::Locale && encoding.MarkLength == 0 &&
      encoding.SplitsBytewise) {
    return std::nullopt;
  }
  const std::string what = atStart && encoding.MarkLength != 0 ? "with a byte-order mark"
                           : encoding.Name.empty()             ? "in this encoding"
                                                               : "in " + encoding.Name;
  return "a file " + what + " is sorted in memory only: give lorvane-sort more with -S";
}

constexpr std::size_t PrefixBlock = std::size_t{64} << 10;
constexpr std::size_t SmallestRead = std::size_t{64} << 10;
constexpr std::size_t FirstRead = std::size_t{1} << 20;
constexpr double NextReadShare = 0.95;
constexpr char LF = '\n';

}  // namespace

TIoStatus TLineChunks::Open() {
  if (TIoStatus status = OpenRegularFile(FPath, FFd, FFileSize); !status.Ok()) return status;
  // The line break is decided by the bytes up to the first LF, NUL or CR:
  // read that far and let the loader's own rule look at them.
  std::string prefix;
  for (;;) {
    const std::size_t start = prefix.size();
    prefix.resize(start + PrefixBlock);
    std::size_t got = 0;
    if (TIoStatus status = ReadAt(FFd.Get(), static_cast<std::int64_t>(start), prefix.data() + start, PrefixBlock, got);
        !status.Ok()) {
      return status;
    }
    prefix.resize(start + got);
    const auto block = std::string_view(prefix).substr(start);
    if (got < PrefixBlock || block.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) break;
  }
  FLineBreak = DetectLineBreak(prefix.c_str());
  return TIoStatus::Success();
}

TLineChunks::TCut TLineChunks::CutPoint(const char* bytes, std::size_t start, std::size_t used, bool atEnd,
                                        const TChunkBudget& budget) const {
  const char* const end = bytes + used;
  const char* firstLf = static_cast<const char*>(std::memchr(bytes + start, LF, used - start));
  std::uint64_t fields = static_cast<std::uint64_t>(FColCount);
  if (fields == 0) {
    const char* rowEnd = firstLf != nullptr ? firstLf : end;
    fields = FSplitChar == '\0' ? 1 : 1 + static_cast<std::uint64_t>(std::count(bytes + start, rowEnd, FSplitChar));
  }
  const std::uint64_t perLine = budget.PerRow + budget.PerField * fields;
  const auto cost = [&](const char* lineEnd, std::uint64_t lines) {
    return static_cast<double>(lineEnd - (bytes + start) + 1) * budget.PerByte + static_cast<double>(lines * perLine);
  };
  const auto limit = static_cast<double>(budget.Bytes);

  TCut cut;
  std::uint64_t lines = 0;
  for (const char* lf = firstLf; lf != nullptr; lf = static_cast<const char*>(std::memchr(lf + 1, LF, end - lf - 1))) {
    ++lines;
    const double lineCost = cost(lf, lines);
    if (cut.End >= 0 && lineCost > limit) return cut;
    cut = {lf - bytes, lineCost};
    if (lf + 1 == end) break;
  }
  // The text after the last LF is a line only where the file ends.
  if (atEnd && (cut.End < 0 || static_cast<std::size_t>(cut.End) + 1 < used)) {
    const double lineCost = cost(end, lines + 1);
    if (cut.End >= 0 && lineCost > limit) return cut;
    return {static_cast<std::int64_t>(used), lineCost};
  }
  return cut;
}

TIoStatus TLineChunks::Next(const TChunkBudget& budget, TTableDocument& document, bool& got) {
  got = false;
  const auto largestRead =
      std::max<std::size_t>(SmallestRead, static_cast<std::size_t>(static_cast<double>(budget.Bytes) / budget.PerByte));
  // The first piece only probes what the file's lines cost: a read sized
  // by the budget alone could hold far more bytes than the piece can keep.
  std::size_t capacity =
      std::max(FCarry.size() + SmallestRead, FNextRead == 0 ? std::min(FirstRead, largestRead) : FNextRead);
  while (!FDone) {
    TLargeVector<char> bytes(capacity + 1);
    std::size_t used = FCarry.size();
    std::copy(FCarry.begin(), FCarry.end(), bytes.data());
    std::size_t read = 0;
    if (TIoStatus status = ReadAt(FFd.Get(), FOffset, bytes.data() + used, capacity - used, read); !status.Ok()) {
      return status;
    }
    FOffset += static_cast<std::int64_t>(read);
    used += read;
    const bool atEnd = used < capacity;

    std::size_t start = 0;
    if (!FTextStarted) {
      start = static_cast<std::size_t>(SkipLineBreaks(bytes.data(), bytes.data() + used) - bytes.data());
      if (start == used) {
        // Nothing but line breaks so far: they lead no row.
        FCarry.clear();
        FDone = atEnd;
        continue;
      }
    }
    const TCut cut = CutPoint(bytes.data(), start, used, atEnd, budget);
    if (cut.End < 0) {
      // A line longer than the piece: read on with room for all of it.
      FCarry.assign(bytes.data(), bytes.data() + used);
      capacity *= 2;
      continue;
    }
    const auto end = static_cast<std::size_t>(cut.End);
    const std::string_view piece(bytes.data(), std::min(end + 1, used));
    if (const std::optional<std::string> why = NotAsItStands(piece, !FTextStarted, FEncoding, FSplitChar)) {
      return TIoStatus::Failure(*why);
    }
    FCarry.assign(bytes.data() + std::min(end + 1, used), bytes.data() + used);
    FDone = atEnd && FCarry.empty();
    bytes[end] = LF;

    TSplitText text;
    SplitLines(bytes.data() + start, bytes.data() + end, FSplitChar, !FTextStarted, FColCount, text);
    text.LineBreak = FLineBreak;
    FColCount = text.ColCount;
    FTextStarted = true;
    // The next piece reads what, at this piece's cost per byte, the budget
    // holds, and a little less, so that most of it is kept.
    const double costPerByte = cut.Cost / static_cast<double>(end + 1 - start);
    FNextRead = std::clamp<std::size_t>(
        static_cast<std::size_t>(static_cast<double>(budget.Bytes) / costPerByte * NextReadShare), SmallestRead,
        largestRead);
    document.AdoptRows(std::move(bytes), static_cast<std::int64_t>(end + 1), std::move(text));
    got = true;
    return TIoStatus::Success();
  }
  return TIoStatus::Success();
}

}  // namespace lorvane
