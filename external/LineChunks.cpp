#include "external/LineChunks.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "document/LineBreaks.h"
#include "document/QuotedFields.h"
#include "document/RecordScanner.h"
#include "document/SeparatorGuess.h"
#include "document/TextLoader.h"
#include "io/FileRead.h"

namespace lorvane {

namespace {

constexpr std::size_t PrefixBlock = std::size_t{64} << 10;
constexpr std::size_t SmallestRead = std::size_t{64} << 10;
constexpr std::size_t FirstRead = std::size_t{1} << 20;
constexpr double NextReadShare = 0.95;
constexpr std::size_t CheckBlock = std::size_t{1} << 20;

// A buffer for reading `bytes` of a text through, a block at a time: no
// larger than those bytes, since clearing a block that a small file does not
// fill costs far more than reading the file.
std::vector<char> BlockFor(std::int64_t bytes) {
  return std::vector<char>(static_cast<std::size_t>(std::clamp<std::int64_t>(bytes, 0, CheckBlock)));
}

// The line that the byte at `offset` of the text in `fd` from `start` is
// on, counted from 1.
TIoStatus CountLines(int fd, std::int64_t start, std::int64_t offset, std::int64_t& line) {
  std::vector<char> block = BlockFor(offset);
  line = 1;
  for (std::int64_t done = 0; done < offset;) {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(offset - done, CheckBlock));
    if (TIoStatus status = ReadAt(fd, start + done, block.data(), want, got); !status.Ok()) return status;
    if (got == 0) break;
    line += std::count(block.data(), block.data() + got, LF);
    done += static_cast<std::int64_t>(got);
  }
  return TIoStatus::Success();
}

}  // namespace

TIoStatus TLineChunks::Open() {
  std::int64_t fileSize = 0;
  if (TIoStatus status = OpenRegularFile(FPath, FFd, fileSize); !status.Ok()) return status;
  if (TIoStatus status = MakeRunText(FFd.Get(), fileSize, FEncoding, FSplitChar, FFolder, FText, FTemporaryFault);
      !status.Ok()) {
    return status;
  }
  FFileSize = FText.Size;
  if (TIoStatus status = ReadFileStart(); !status.Ok()) return status;
  // As a load does: the separator is guessed from the text, once its encoding is decided.
  if (FGuessSeparator) {
    FSplitChar = GuessSeparator(FFileStart, FFileStart.size() == static_cast<std::size_t>(FFileSize), FSplitChar,
                                FQuoteMode, FText.Encoding.TextCodePage)
                     .value_or(FSplitChar);
  }
  if (CanReadQuotes(FQuoteMode, FSplitChar)) {
    if (TIoStatus status = CheckQuotes(); !status.Ok()) return status;
  }
  return DecideLineBreak();
}

TIoStatus TLineChunks::ReadText(std::int64_t offset, char* into, std::size_t size, std::size_t& got) const {
  return ReadAt(FText.Fd, FText.Offset + offset, into, size, got);
}

TIoStatus TLineChunks::ReadFileStart() {
  FFileStart.resize(std::max(EncodingSampleBytes, GuessSampleBytes));
  std::size_t got = 0;
  if (TIoStatus status = ReadText(0, FFileStart.data(), FFileStart.size(), got); !status.Ok()) return status;
  FFileStart.resize(got);
  return TIoStatus::Success();
}

TIoStatus TLineChunks::CheckQuotes() {
  std::vector<char> block = BlockFor(FFileSize);
  TRecordScanner scanner(FSplitChar, true);
  bool textStarted = false;
  for (std::int64_t offset = 0;;) {
    std::size_t got = 0;
    if (TIoStatus status = ReadText(offset, block.data(), block.size(), got); !status.Ok()) return status;
    const char* begin = block.data();
    const char* const end = begin + got;
    // The file's first record starts at its first byte that is no line break.
    if (!textStarted) {
      begin = std::find_if(begin, end, [](char c) { return c != CR && c != LF; });
      textStarted = begin != end;
    }
    const std::int64_t skipped = begin - block.data();
    scanner.Scan(begin, end, offset + skipped, [](const char*, bool, std::int64_t) { return true; });
    if (got == 0) scanner.Finish();
    if (scanner.Fault.Found()) {
      FQuoteFault = scanner.Fault;
      if (TIoStatus status = CountLines(FText.Fd, FText.Offset, FQuoteFault.Offset, FQuoteFault.Line); !status.Ok()) {
        return status;
      }
      // Offsets count bytes of the file where its text is its own bytes, as a load counts them.
      FQuoteFault.Offset += FText.Offset;
      if (FQuoteMode == TQuoteMode::On) return QuoteFaultFailure(FQuoteFault);
      return TIoStatus::Success();
    }
    if (got == 0) break;
    offset += static_cast<std::int64_t>(got);
  }
  FReadQuotes = scanner.SawQuoted || FQuoteMode == TQuoteMode::On;
  FQuotesRead = FReadQuotes;
  return TIoStatus::Success();
}

TIoStatus TLineChunks::DecideLineBreak() {
  // The line break is decided by the bytes up to the first LF (outside
  // quotes), NUL or CR: read that far, from the file's start already read,
  // and let the loader's own rule look at them.
  std::string prefix = FFileStart;
  std::size_t looked = 0;  // where the bytes not yet looked at begin
  bool atEnd = prefix.size() == static_cast<std::size_t>(FFileSize);
  for (;;) {
    if (FReadQuotes) {
      const std::optional<std::string> lineBreak =
          QuotedLineBreak(prefix.data(), prefix.data() + prefix.size(), FSplitChar);
      if (lineBreak || atEnd) {
        FLineBreak = lineBreak.value_or("\r\n");
        return TIoStatus::Success();
      }
    } else if (atEnd || std::string_view(prefix).substr(looked).find_first_of(std::string_view("\n\r\0", 3)) !=
                            std::string_view::npos) {
      break;
    }
    looked = prefix.size();
    prefix.resize(looked + PrefixBlock);
    std::size_t got = 0;
    if (TIoStatus status = ReadText(static_cast<std::int64_t>(looked), prefix.data() + looked, PrefixBlock, got);
        !status.Ok()) {
      return status;
    }
    prefix.resize(looked + got);
    atEnd = got < PrefixBlock;
  }
  FLineBreak = DetectLineBreak(prefix.c_str());
  return TIoStatus::Success();
}

TIoStatus TLineChunks::FirstRecordEnd(std::int64_t from, std::int64_t& end) const {
  std::vector<char> block = BlockFor(FFileSize - from);
  std::optional<TRecordScanner> scanner;
  if (FReadQuotes) scanner.emplace(FSplitChar, !FTextStarted);
  for (std::int64_t offset = from;;) {
    std::size_t got = 0;
    if (TIoStatus status = ReadText(offset, block.data(), block.size(), got); !status.Ok()) return status;
    if (got == 0) {
      end = FFileSize;
      return TIoStatus::Success();
    }
    const char* lf = nullptr;
    if (scanner) {
      scanner->Scan(block.data(), block.data() + got, offset, [&lf](const char* at, bool, std::int64_t) {
        lf = at;
        return false;
      });
    } else {
      lf = static_cast<const char*>(std::memchr(block.data(), LF, got));
    }
    if (lf != nullptr) {
      end = offset + (lf - block.data());
      return TIoStatus::Success();
    }
    offset += static_cast<std::int64_t>(got);
  }
}

TLineChunks::TCut TLineChunks::CutPoint(const char* bytes, std::size_t start, std::size_t used, bool atEnd,
                                        const TChunkBudget& budget) const {
  const char* const end = bytes + used;
  std::uint64_t perLine = 0;
  const auto fieldsCost = [&](std::uint64_t fields) { perLine = budget.PerRow + budget.PerField * fields; };
  if (FColCount != 0) fieldsCost(static_cast<std::uint64_t>(FColCount));
  const auto cost = [&](const char* lineEnd, std::uint64_t lines) {
    return static_cast<double>(lineEnd - (bytes + start) + 1) * budget.PerByte + static_cast<double>(lines * perLine);
  };
  const auto limit = static_cast<double>(budget.Bytes);

  TCut cut;
  std::uint64_t lines = 0;
  bool full = false;
  // Takes the record that ends at `lf`, unless the piece is full without it.
  const auto take = [&](const char* lf) {
    ++lines;
    const double lineCost = cost(lf, lines);
    if (cut.End >= 0 && lineCost > limit) {
      full = true;
      return false;
    }
    cut = {lf - bytes, lineCost};
    return true;
  };
  if (FReadQuotes) {
    TRecordScanner scanner(FSplitChar, !FTextStarted);
    scanner.Scan(bytes + start, end, 0, [&](const char* lf, bool, std::int64_t fields) {
      if (perLine == 0) fieldsCost(FSplitChar == '\0' ? 1 : static_cast<std::uint64_t>(fields));
      return take(lf);
    });
  } else {
    const char* firstLf = static_cast<const char*>(std::memchr(bytes + start, LF, used - start));
    if (perLine == 0) fieldsCost(static_cast<std::uint64_t>(LineFieldCount(bytes + start, end, FSplitChar)));
    for (const char* lf = firstLf; lf != nullptr && take(lf) && lf + 1 != end;
         lf = static_cast<const char*>(std::memchr(lf + 1, LF, end - lf - 1))) {
    }
  }
  if (full) return cut;
  // The text after the last record's end is a record only where the file ends.
  if (atEnd && (cut.End < 0 || static_cast<std::size_t>(cut.End) + 1 < used)) {
    if (perLine == 0) fieldsCost(1);
    const double lineCost = cost(end, lines + 1);
    if (cut.End >= 0 && lineCost > limit) return cut;
    return {static_cast<std::int64_t>(used), lineCost};
  }
  return cut;
}

TIoStatus TLineChunks::Next(const TChunkBudget& budget, TTableDocument& document, bool& got, TProgress* steps) {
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
    if (TIoStatus status = ReadText(FOffset, bytes.data() + used, capacity - used, read); !status.Ok()) {
      return status;
    }
    FOffset += static_cast<std::int64_t>(read);
    used += read;
    MarkStep(steps, "read");
    const bool atEnd = used < capacity;

    std::size_t start = 0;
    if (!FTextStarted) {
      start = static_cast<std::size_t>(SkipLineBreaks(bytes.data(), bytes.data() + used) - bytes.data());
      if (start == used) {
        // Nothing but line breaks so far: they lead no row, but count
        // among the file's lines.
        FLineBreaksSkipped += std::count(bytes.data(), bytes.data() + used, LF);
        FCarry.clear();
        FDone = atEnd;
        continue;
      }
    }
    const TCut cut = CutPoint(bytes.data(), start, used, atEnd, budget);
    if (cut.End < 0) {
      // A record longer than the piece: where it ends is found first, so
      // that it is read once into room for all of it, however long.
      const std::int64_t bytesStart = FOffset - static_cast<std::int64_t>(used);
      std::int64_t recordEnd = 0;
      if (TIoStatus status = FirstRecordEnd(bytesStart + static_cast<std::int64_t>(start), recordEnd); !status.Ok()) {
        return status;
      }
      FCarry.assign(bytes.data(), bytes.data() + used);
      capacity = std::max(capacity, static_cast<std::size_t>(recordEnd - bytesStart) + 1 + SmallestRead);
      continue;
    }
    const auto end = static_cast<std::size_t>(cut.End);
    FCarry.assign(bytes.data() + std::min(end + 1, used), bytes.data() + used);
    FDone = atEnd && FCarry.empty();
    bytes[end] = LF;

    TSplitText text;
    if (!SplitLines(bytes.data() + start, bytes.data() + end, FSplitChar,
                    FReadQuotes ? TQuoteMode::On : TQuoteMode::Off, !FTextStarted, FColCount, text, nullptr,
                    TColumnWidths::NotMeasured)) {
      // The whole file was found well formed when it was opened.
      return TIoStatus::Failure("the file changed while it was read", FailureOf(TFailureKind::FileChanged));
    }
    text.LineBreak = FLineBreak;
    FColCount = text.Rows.ColCount();
    FRowsLosingText += text.RowsLosingText;
    MarkStep(steps, "split");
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
