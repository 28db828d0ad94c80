#include "external/ExternalSort.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/TableDocument.h"
#include "document/TextLoader.h"
#include "encoding/LocaleEnvironment.h"
#include "encoding/TextConversion.h"
#include "external/LineChunks.h"
#include "external/RunMerge.h"
#include "external/SortRun.h"
#include "io/DescriptorLimit.h"
#include "io/FdSink.h"
#include "io/FileRead.h"
#include "io/TempFile.h"
#include "output/ResultWriter.h"
#include "sort/KeyOrder.h"
#include "sort/RankTupleSort.h"
#include "sort/SortCheck.h"

namespace lorvane {

namespace {

// What a loaded, sorting piece costs beside its bytes: per row its row
// entry, its place in the row order and the sort's packed key ranks with
// their spare copy (at most 40 bytes), a text id per key for the run's keys,
// and a 32-bit offset per field. The collation keys of the distinct texts are
// allowed half the piece's size again.
constexpr std::uint64_t BytesPerRow = 40;
constexpr std::uint64_t BytesPerKeyPerRow = 4;
constexpr std::uint64_t BytesPerField = 4;
constexpr double BytesPerTextByte = 1.5;

constexpr std::size_t SmallestBuffer = std::size_t{4} << 10;
constexpr std::size_t LargestRunBuffer = std::size_t{1} << 20;
constexpr std::size_t LargestReadBuffer = std::size_t{4} << 20;
constexpr std::size_t LargestOutputBuffer = std::size_t{16} << 20;
constexpr std::size_t SampleBytes = std::size_t{1} << 20;
// The most runs open at once: more gain little, and each takes a share of
// the memory for reading. Fewer where the limit on open files is lower.
constexpr std::size_t MaxRunsPerMerge = 64;
constexpr std::size_t FewestRunsPerMerge = 2;
// Each run is one file.
constexpr std::size_t DescriptorsPerRun = 1;
// Descriptors kept free for what opens while runs are open: the run a merge
// writes, and the output's folder when the output is synced.
constexpr std::size_t SpareDescriptors = DescriptorsPerRun + 4;

// How many runs may be open at once, as many as `free` descriptors allow.
std::size_t RunsPerMerge(std::size_t free) {
  const std::size_t runs = free > SpareDescriptors ? (free - SpareDescriptors) / DescriptorsPerRun : 0;
  return std::clamp(runs, FewestRunsPerMerge, MaxRunsPerMerge);
}

std::size_t Share(std::uint64_t memory, std::uint64_t parts, std::size_t largest) {
  return std::clamp<std::size_t>(static_cast<std::size_t>(memory / parts), SmallestBuffer, largest);
}

// A sink that remembers whether it refused a write, to tell the output's
// failures from those of the runs feeding it, and reports the bytes it has
// taken to `progress`, when given.
class TWatchedSink final : public TOutputSink {
 public:
  explicit TWatchedSink(TOutputSink& sink, TProgress* progress = nullptr) : FSink(sink), FProgress(progress) {}
  TIoStatus Write(const char* bytes, std::size_t size) override {
    TIoStatus status = FSink.Write(bytes, size);
    Failed = Failed || !status.Ok();
    FWritten += static_cast<std::int64_t>(size);
    if (status.Ok() && !Advance(FProgress, FWritten)) return TIoStatus::Cancelled();
    return status;
  }
  bool Failed = false;

 private:
  TOutputSink& FSink;
  TProgress* FProgress;
  std::int64_t FWritten = 0;
};

TExternalResult Fail(TExternalFailure failure, TIoStatus status, std::int64_t colCount = 0) {
  // Runs take descriptors beyond the usual few: a limit that leaves too
  // few is said plainly, with what the runs need, rather than blamed on
  // the temporary folder.
  if (failure == TExternalFailure::Temporary && status.Detail().Errno == EMFILE) {
    failure = TExternalFailure::Descriptors;
    status = TIoStatus::Failure("too many open files for the temporary runs: merging two runs takes " +
                                    std::to_string((FewestRunsPerMerge + 1) * DescriptorsPerRun) +
                                    " descriptors beside those open; raise the limit on open files (ulimit -n)",
                                FailureOf(TFailureKind::TooFewDescriptors));
  }
  TExternalResult result;
  result.Failure = failure;
  result.Status = std::move(status);
  result.ColCount = colCount;
  return result;
}

// Merges `runs`, `perMerge` at a time, until no more than `count` are left,
// keeping their order: each group of neighbours becomes one run.
// With `dropped` given, rows equal on every key to the one before are
// dropped and counted there.
TIoStatus MergeDownTo(std::vector<TSortRun>& runs, const TExternalSortJob& job, std::span<const TKeyOrder> keys,
                      std::size_t perMerge, std::size_t count, std::int64_t* dropped) {
  while (runs.size() > count) {
    std::vector<TSortRun> merged;
    for (std::size_t first = 0; first < runs.size(); first += perMerge) {
      const std::size_t last = std::min(runs.size(), first + perMerge);
      std::vector<TSortRun> group(std::make_move_iterator(runs.begin() + first),
                                  std::make_move_iterator(runs.begin() + last));
      TSortRun run;
      if (TIoStatus status = CreateUnnamedFile(job.TemporaryFolder, run.File); !status.Ok()) return status;
      TFdSink file(run.File.Get());
      const std::size_t readBytes = Share(job.MemoryBytes, 4 * group.size() + 4, LargestReadBuffer);
      const std::size_t writeBytes = Share(job.MemoryBytes, 8, LargestRunBuffer);
      if (TIoStatus status = MergeRuns(group, keys, file, true, readBytes, writeBytes, dropped); !status.Ok()) {
        return status;
      }
      merged.push_back(std::move(run));
    }
    runs = std::move(merged);
  }
  return TIoStatus::Success();
}

// The first row of `piece` (its rows in file order, a header row taken
// out) that breaks the order of `keys`: against the row before it in the
// piece, or for its first row against the last one of the pieces before,
// whose key fields `last` holds. Then keeps the piece's last row's key
// fields there.
std::optional<TDisorder> CheckPiece(const TTableDocument& piece, std::span<const TSortKey> keys,
                                    std::span<const TKeyOrder> keyOrders, const TCollator& collator, bool unique,
                                    std::optional<std::vector<std::string>>& last, std::int64_t linesBefore,
                                    const TCodePage& codePage, TProgress* steps) {
  const TRowOrder& order = piece.RowOrder();
  if (order.empty()) return std::nullopt;
  if (last) {
    int sign = 0;
    for (std::size_t k = 0; k < keys.size() && sign == 0; ++k) {
      sign = keyOrders[k].Compare(piece.Fields(order.front())[keys[k].Column], (*last)[k]);
      if (!keys[k].Ascending) sign = -sign;
    }
    if (sign < 0 || (sign == 0 && unique)) return DisorderAt(piece, 0, linesBefore, codePage);
  }
  if (const std::optional<std::size_t> place = FirstDisorder(piece.Rows(), order, keys, collator, unique, steps)) {
    return DisorderAt(piece, *place, linesBefore, codePage);
  }
  last.emplace();
  for (const TSortKey& key : keys) last->emplace_back(piece.Fields(order.back())[key.Column]);
  return std::nullopt;
}

}  // namespace

bool FitsInMemory(const std::string& path, char splitChar, std::span<const TSortKey> keys, bool unique,
                  std::uint64_t memoryBytes) {
  TUniqueFd fd;
  std::int64_t size = 0;
  if (!OpenRegularFile(path, fd, size).Ok() || size <= 0) return true;
  std::string sample(std::min<std::size_t>(SampleBytes, static_cast<std::size_t>(size)), '\0');
  std::size_t got = 0;
  if (!ReadAt(fd.Get(), 0, sample.data(), sample.size(), got).Ok()) return true;
  sample.resize(got);
  const auto lines = static_cast<double>(std::max<std::ptrdiff_t>(1, std::count(sample.begin(), sample.end(), '\n')));
  const std::int64_t lineFields = LineFieldCount(sample.data(), sample.data() + sample.size(), splitChar);
  const auto fields = static_cast<double>(lineFields);
  const std::size_t keyCount = KeysOfSort(keys, unique, lineFields).size();
  const auto bytes = static_cast<double>(size);
  const double rows = bytes * lines / static_cast<double>(std::max<std::size_t>(1, got));
  const double perRow = static_cast<double>(BytesPerRow + BytesPerKeyPerRow * keyCount) + fields * BytesPerField;
  return bytes * BytesPerTextByte + rows * perRow + static_cast<double>(LargestOutputBuffer) <=
         static_cast<double>(memoryBytes);
}

TExternalResult SortExternally(const TExternalSortJob& job, const TCollatorFor& collatorFor, TOutputSink& output,
                               TProgress* progress) {
  TLineChunks chunks(job.InputPath, job.Load.SplitChar, {job.Load.EncodingName, CodePageName(), CharacterLocaleName()},
                     job.Load.Quotes, job.TemporaryFolder, job.Load.GuessSeparator);
  // Opening reads all of the file once to decide its encoding (and once
  // more to convert it where it is converted), as far as the line break is
  // decided, and where quoted fields may be read, all of the text once.
  if (!BeginPhase(progress, TPhase::Reading, 0)) return Fail(TExternalFailure::Output, TIoStatus::Cancelled());
  if (TIoStatus status = chunks.Open(); !status.Ok()) {
    return Fail(chunks.TemporaryFault() ? TExternalFailure::Temporary : TExternalFailure::Input, std::move(status));
  }
  MarkStep(progress, "decode");
  // The runs' keys and the merge compare as the sort of each piece does.
  const TCollator sorted = collatorFor(TCodePage(chunks.Encoding().TextCodePage));
  const TCollator collator = job.Unique ? sorted.ForDuplicates() : sorted;
  TExternalResult done;
  done.QuotesRead = chunks.QuotesRead();
  done.QuoteFault = chunks.QuoteFault();
  done.EncodingName = chunks.Encoding().Name;
  done.EncodingSource = chunks.Encoding().Source;
  done.SplitChar = chunks.SplitChar();
  // The rows are cut from the text; they reach the output in the file's own encoding.
  TEncodingSink encoded(output, chunks.Encoding().Save);
  if (!BeginPhase(progress, TPhase::Runs, chunks.FileSize())) {
    return Fail(TExternalFailure::Output, TIoStatus::Cancelled());
  }

  const std::size_t runBytes = Share(job.MemoryBytes, 16, LargestRunBuffer);
  const std::size_t outputBytes = Share(job.MemoryBytes, 4, LargestOutputBuffer);
  TChunkBudget budget;
  budget.Bytes = std::max(job.MemoryBytes > 2 * runBytes ? job.MemoryBytes - 2 * runBytes : 0, job.SmallestPieceBytes);
  budget.PerByte = BytesPerTextByte;
  budget.PerRow = BytesPerRow + BytesPerKeyPerRow * job.Keys.size();
  budget.PerField = BytesPerField;
  // The keys, once the first piece has told the file's columns.
  std::vector<TSortKey> keys;
  std::vector<TKeyOrder> keyOrders;
  std::int64_t* dropped = job.Unique ? &done.RowsDropped : nullptr;
  // A check's last key fields so far, and the lines of the pieces before.
  std::optional<std::vector<std::string>> lastChecked;
  std::int64_t linesBefore = 0;
  // The file's first row is the first of the first piece that has rows. A
  // header row is taken out of it before the sort, and written first.
  std::optional<std::string> header;

  std::vector<TSortRun> runs;
  const std::size_t perMerge = RunsPerMerge(FreeDescriptors());
  std::size_t runsWritten = 0;
  // A piece's steps are timed but report no phase of their own: the file's
  // progress is the bytes sorted into runs.
  TProgress pieceSteps;
  if (progress != nullptr && progress->KeepsTimes()) pieceSteps.KeepTimes();
  for (;;) {
    TTableDocument piece;
    piece.SetSplitChar(chunks.SplitChar());
    bool got = false;
    if (TIoStatus status = chunks.Next(budget, piece, got, &pieceSteps); !status.Ok()) {
      return Fail(TExternalFailure::Input, std::move(status));
    }
    if (!got) break;
    if (piece.RowCount() == 0) {
      linesBefore += piece.LineBreaksBefore(0);
      continue;
    }
    if (keyOrders.empty()) {
      keys = KeysOfSort(job.Keys, job.Unique, chunks.ColCount());
      budget.PerRow = BytesPerRow + BytesPerKeyPerRow * keys.size();
      for (const TSortKey& key : keys) keyOrders.emplace_back(key, collator);
    }
    if (const std::optional<TSortKey> key = KeyBeyondColumns(keys, chunks.ColCount())) {
      TExternalResult failed = Fail(TExternalFailure::KeyBeyondColumns, TIoStatus::Success(), chunks.ColCount());
      failed.KeyBeyond = *key;
      return failed;
    }
    if (job.Load.HasHeaderRow && !header) {
      header = WrittenRow(piece, 0);
      TRowOrder rows = std::move(piece.RowOrder());
      rows.erase(rows.begin());
      piece.SetRowOrder(std::move(rows));
    }
    if (job.CheckOnly) {
      done.Disorder = CheckPiece(piece, keys, keyOrders, collator, job.Unique, lastChecked,
                                 chunks.LineBreaksSkipped() + linesBefore, collator.CodePage(), &pieceSteps);
      if (progress != nullptr) progress->TakeMarks(pieceSteps);
      linesBefore += piece.LineBreaksBefore(piece.Rows().size());
      if (done.Disorder) break;
      if (!Advance(progress, chunks.BytesRead())) return Fail(TExternalFailure::Output, TIoStatus::Cancelled());
      continue;
    }
    const std::size_t rowsBefore = piece.RowOrder().size();
    SortRowOrderAtOnce(piece, keys, collator, &pieceSteps, TupleNarrowBits, job.Unique);
    done.RowsDropped += static_cast<std::int64_t>(rowsBefore - piece.RowOrder().size());
    if (progress != nullptr) progress->TakeMarks(pieceSteps);
    if (runs.empty() && chunks.Exhausted()) {
      // The whole file fitted after all: no run needed.
      TWatchedSink watched(encoded);
      TIoStatus status = header ? watched.Write(header->data(), header->size()) : TIoStatus::Success();
      if (status.Ok()) status = WriteRows(piece, watched, progress, outputBytes);
      MarkStep(progress, "write");
      if (!status.Ok()) return Fail(TExternalFailure::Output, std::move(status), chunks.ColCount());
      done.ColCount = chunks.ColCount();
      done.RowsLosingText = chunks.RowsLosingText();
      return done;
    }
    TSortRun run;
    if (TIoStatus status = WriteRun(piece, keyOrders, job.TemporaryFolder, runBytes, run); !status.Ok()) {
      return Fail(TExternalFailure::Temporary, std::move(status), chunks.ColCount());
    }
    runs.push_back(std::move(run));
    ++runsWritten;
    MarkStep(progress, "write runs");
    // Every run holds its descriptors until merged: once as many are open
    // as a merge can take, they become one.
    if (runs.size() == perMerge) {
      if (TIoStatus status = MergeDownTo(runs, job, keyOrders, perMerge, 1, dropped); !status.Ok()) {
        return Fail(TExternalFailure::Temporary, std::move(status), chunks.ColCount());
      }
      MarkStep(progress, "merge runs");
    }
    if (!Advance(progress, chunks.BytesRead())) return Fail(TExternalFailure::Output, TIoStatus::Cancelled());
  }
  if (job.CheckOnly) {
    done.ColCount = chunks.ColCount();
    done.RowsLosingText = chunks.RowsLosingText();
    return done;
  }
  if (TIoStatus status = MergeDownTo(runs, job, keyOrders, perMerge, perMerge, dropped); !status.Ok()) {
    return Fail(TExternalFailure::Temporary, std::move(status), chunks.ColCount());
  }
  MarkStep(progress, "merge runs");
  if (!BeginPhase(progress, TPhase::Writing, chunks.FileSize())) {
    return Fail(TExternalFailure::Output, TIoStatus::Cancelled());
  }
  TWatchedSink watched(encoded, progress);
  const std::size_t readBytes = Share(job.MemoryBytes, 4 * runs.size() + 4, LargestReadBuffer);
  TIoStatus status = header ? watched.Write(header->data(), header->size()) : TIoStatus::Success();
  if (status.Ok()) status = MergeRuns(runs, keyOrders, watched, false, readBytes, outputBytes, dropped);
  if (!status.Ok()) {
    return Fail(watched.Failed ? TExternalFailure::Output : TExternalFailure::Temporary, std::move(status),
                chunks.ColCount());
  }
  MarkStep(progress, "merge " + std::to_string(runsWritten) + " runs and write");
  done.ColCount = chunks.ColCount();
  done.RowsLosingText = chunks.RowsLosingText();
  return done;
}

}  // namespace lorvane
