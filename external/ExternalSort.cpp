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
#include "external/RunOrder.h"
#include "external/SortRun.h"
#include "io/DescriptorLimit.h"
#include "io/FdSink.h"
#include "io/FileRead.h"
#include "io/TempFile.h"
#include "output/ResultWriter.h"
#include "sort/RankTupleSort.h"
#include "sort/SortCheck.h"

namespace lorvane {

namespace {

// What a loaded, sorting piece costs beside its bytes: per row its row
// entry, its place in the row order and the sort's key ranks and row places
// with their spare copy (at most 40 bytes), a text id per key that the run
// holds as a run key (see TRunOrder), and a 32-bit offset per field. The
// collation keys of the distinct texts are allowed half the piece's size
// again.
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

TExternalResult Fail(TExternalFailure failure, TIoStatus status) {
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
  return result;
}

// Merges `runs`, `perMerge` at a time, until no more than `count` are left,
// keeping their order: each group of neighbours becomes one run.
// With `dropped` given, rows equal on every key to the one before are
// dropped and counted there.
TIoStatus MergeDownTo(std::vector<TSortRun>& runs, const TExternalSortJob& job, const TRunOrder& order,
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
      if (TIoStatus status = MergeRuns(group, order, file, true, readBytes, writeBytes, dropped); !status.Ok()) {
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
std::optional<TDisorder> CheckPiece(const TTableDocument& piece, std::span<const TSortKey> keys, const TRunOrder& order,
                                    const TCollator& collator, bool unique,
                                    std::optional<std::vector<std::string>>& last, std::int64_t linesBefore,
                                    const TCodePage& codePage, TProgress* steps) {
  const TRowOrder& rows = piece.RowOrder();
  if (rows.empty()) return std::nullopt;
  if (last) {
    const int sign = CompareByKeys(keys, [&](std::size_t k) {
      return order.CompareTexts(k, piece.Fields(rows.front())[keys[k].Column], (*last)[k]);
    });
    if (IsOutOfOrder(sign, unique)) return DisorderAt(piece, 0, linesBefore, codePage);
  }
  if (const std::optional<std::size_t> place = FirstDisorder(piece.Rows(), rows, keys, collator, unique, steps)) {
    return DisorderAt(piece, *place, linesBefore, codePage);
  }
  last.emplace();
  for (const TSortKey& key : keys) last->emplace_back(piece.Fields(rows.back())[key.Column]);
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

namespace {

// A step's end short of the sort's: why the sort stops, or nothing to go on.
using TStop = std::optional<TExternalResult>;

TStop Cancelled() { return Fail(TExternalFailure::Cancelled, TIoStatus::Cancelled()); }

// One sort of a file through runs, in the steps Run takes: open the file,
// then either check its pieces, or sort them into runs and merge those.
class TExternalSortWork {
 public:
  TExternalSortWork(const TExternalSortJob& job, const TCollatorFor& collatorFor, TProgress* progress)
      : FJob(job),
        FCollatorFor(collatorFor),
        FProgress(progress),
        FChunks(job.InputPath, job.Load.SplitChar, {job.Load.EncodingName, CodePageName(), CharacterLocaleName()},
                job.Load.Quotes, job.TemporaryFolder, job.Load.GuessSeparator),
        FRunBytes(Share(job.MemoryBytes, 16, LargestRunBuffer)),
        FOutputBytes(Share(job.MemoryBytes, 4, LargestOutputBuffer)),
        FPerMerge(RunsPerMerge(FreeDescriptors())) {
    if (progress != nullptr && progress->KeepsTimes()) FPieceSteps.KeepTimes();
    FBudget.Bytes =
        std::max(job.MemoryBytes > 2 * FRunBytes ? job.MemoryBytes - 2 * FRunBytes : 0, job.SmallestPieceBytes);
    FBudget.PerByte = BytesPerTextByte;
    FBudget.PerRow = BytesPerRow + BytesPerKeyPerRow * job.Keys.size();
    FBudget.PerField = BytesPerField;
  }

  TExternalResult Run(TOutputSink& output) {
    TStop stop = Open();
    if (!stop) {
      // The rows are cut from the text; they reach the output in the file's own encoding.
      TEncodingSink encoded(output, FChunks.Encoding().Save);
      stop = FJob.CheckOnly ? Check() : SortIntoRuns(encoded);
      if (!stop && !FJob.CheckOnly && !FWhole) stop = Merge(encoded);
      if (!stop && !FJob.CheckOnly) {
        if (TIoStatus status = encoded.WriteMark(); !status.Ok())
          stop = Fail(TExternalFailure::Output, std::move(status));
      }
    }
    TExternalResult result = stop ? std::move(*stop) : std::move(FDone);
    result.ColCount = FChunks.ColCount();
    if (result.Failure == TExternalFailure::None) result.RowsLosingText = FChunks.RowsLosingText();
    return result;
  }

 private:
  // Opening reads all of the file once to decide its encoding (and once
  // more to convert it where it is converted), as far as the line break is
  // decided, and where quoted fields may be read, all of the text once.
  TStop Open() {
    if (!BeginPhase(FProgress, TPhase::Reading, 0)) return Cancelled();
    if (TIoStatus status = FChunks.Open(); !status.Ok()) {
      return Fail(FChunks.TemporaryFault() ? TExternalFailure::Temporary : TExternalFailure::Input, std::move(status));
    }
    MarkStep(FProgress, "decode");
    // The runs' keys and the merge compare as the sort of each piece does.
    const TCollator sorted = FCollatorFor(TCodePage(FChunks.Encoding().TextCodePage));
    FCollator.emplace(FJob.Unique ? sorted.ForDuplicates() : sorted);
    FDone.QuotesRead = FChunks.QuotesRead();
    FDone.QuoteFault = FChunks.QuoteFault();
    FDone.EncodingName = FChunks.Encoding().Name;
    FDone.EncodingSource = FChunks.Encoding().Source;
    FDone.SplitChar = FChunks.SplitChar();
    if (!BeginPhase(FProgress, TPhase::Runs, FChunks.FileSize())) return Cancelled();
    return std::nullopt;
  }

  // The next piece with rows, `got` false at the end of the file. The first
  // such piece tells the file's columns, and so the keys; the file's first
  // row is its first, and a header row is taken out of it, to be written
  // first.
  TStop NextPiece(TTableDocument& piece, bool& got) {
    for (;;) {
      piece = TTableDocument();
      piece.SetSplitChar(FChunks.SplitChar());
      if (TIoStatus status = FChunks.Next(FBudget, piece, got, &FPieceSteps); !status.Ok()) {
        return Fail(TExternalFailure::Input, std::move(status));
      }
      if (!got) return std::nullopt;
      if (piece.RowCount() != 0) break;
      FLinesBefore += piece.LineBreaksBefore(0);
    }
    if (!FOrder) {
      FKeys = KeysOfSort(FJob.Keys, FJob.Unique, FChunks.ColCount());
      FOrder.emplace(FKeys, *FCollator);
      FBudget.PerRow = BytesPerRow + BytesPerKeyPerRow * FOrder->KeyedCount();
    }
    if (const std::optional<TSortKey> key = KeyBeyondColumns(FKeys, FChunks.ColCount())) {
      TExternalResult failed = Fail(TExternalFailure::KeyBeyondColumns, TIoStatus::Success());
      failed.KeyBeyond = *key;
      return failed;
    }
    if (FJob.Load.HasHeaderRow && !FHeader) {
      FHeader = WrittenRow(piece, 0);
      TRowOrder rows = std::move(piece.RowOrder());
      rows.erase(rows.begin());
      piece.SetRowOrder(std::move(rows));
    }
    return std::nullopt;
  }

  // Reads the pieces in turn, comparing each one's first row with the last
  // of the one before, up to the first row out of order.
  TStop Check() {
    // The last key fields so far.
    std::optional<std::vector<std::string>> last;
    for (;;) {
      TTableDocument piece;
      bool got = false;
      if (TStop stop = NextPiece(piece, got)) return stop;
      if (!got) return std::nullopt;
      FDone.Disorder = CheckPiece(piece, FKeys, *FOrder, *FCollator, FJob.Unique, last,
                                  FChunks.LineBreaksSkipped() + FLinesBefore, FCollator->CodePage(), &FPieceSteps);
      if (FProgress != nullptr) FProgress->TakeMarks(FPieceSteps);
      FLinesBefore += piece.LineBreaksBefore(piece.Rows().size());
      if (FDone.Disorder) return std::nullopt;
      if (!Advance(FProgress, FChunks.BytesRead())) return Cancelled();
    }
  }

  // Sorts each piece into a run on disk, merging the runs whenever as many
  // are open as a merge takes; a file that is all one piece after all is
  // written straight into `output` instead.
  TStop SortIntoRuns(TOutputSink& output) {
    for (;;) {
      TTableDocument piece;
      bool got = false;
      if (TStop stop = NextPiece(piece, got)) return stop;
      if (!got) return std::nullopt;
      const std::size_t rowsBefore = piece.RowOrder().size();
      SortRowOrderAtOnce(piece, FKeys, *FCollator, &FPieceSteps, TupleNarrowBits, FJob.Unique);
      FDone.RowsDropped += static_cast<std::int64_t>(rowsBefore - piece.RowOrder().size());
      if (FProgress != nullptr) FProgress->TakeMarks(FPieceSteps);
      if (FRuns.empty() && FChunks.Exhausted()) return WriteWhole(piece, output);
      TSortRun run;
      if (TIoStatus status = WriteRun(piece, *FOrder, FJob.TemporaryFolder, FRunBytes, run); !status.Ok()) {
        return Fail(TExternalFailure::Temporary, std::move(status));
      }
      FRuns.push_back(std::move(run));
      ++FRunsWritten;
      MarkStep(FProgress, "write runs");
      // Every run holds its descriptors until merged: once as many are open
      // as a merge can take, they become one.
      if (FRuns.size() == FPerMerge) {
        if (TIoStatus status = MergeDownTo(FRuns, FJob, *FOrder, FPerMerge, 1, Dropped()); !status.Ok()) {
          return Fail(TExternalFailure::Temporary, std::move(status));
        }
        MarkStep(FProgress, "merge runs");
      }
      if (!Advance(FProgress, FChunks.BytesRead())) return Cancelled();
    }
  }

  // The whole file fitted in one piece after all: no run needed.
  TStop WriteWhole(const TTableDocument& piece, TOutputSink& output) {
    FWhole = true;
    TWatchedSink watched(output);
    TIoStatus status = WriteHeader(watched);
    if (status.Ok()) status = WriteRows(piece, watched, FProgress, FOutputBytes);
    MarkStep(FProgress, "write");
    if (!status.Ok())
      return Fail(status.WasCancelled() ? TExternalFailure::Cancelled : TExternalFailure::Output, std::move(status));
    return std::nullopt;
  }

  // Merges the runs into `output`, after the header row.
  TStop Merge(TOutputSink& output) {
    if (TIoStatus status = MergeDownTo(FRuns, FJob, *FOrder, FPerMerge, FPerMerge, Dropped()); !status.Ok()) {
      return Fail(TExternalFailure::Temporary, std::move(status));
    }
    MarkStep(FProgress, "merge runs");
    if (!BeginPhase(FProgress, TPhase::Writing, FChunks.FileSize())) return Cancelled();
    TWatchedSink watched(output, FProgress);
    const std::size_t readBytes = Share(FJob.MemoryBytes, 4 * FRuns.size() + 4, LargestReadBuffer);
    TIoStatus status = WriteHeader(watched);
    if (status.Ok()) status = MergeRuns(FRuns, *FOrder, watched, false, readBytes, FOutputBytes, Dropped());
    if (!status.Ok()) {
      if (status.WasCancelled()) return Fail(TExternalFailure::Cancelled, std::move(status));
      return Fail(watched.Failed ? TExternalFailure::Output : TExternalFailure::Temporary, std::move(status));
    }
    MarkStep(FProgress, "merge " + std::to_string(FRunsWritten) + " runs and write");
    return std::nullopt;
  }

  TIoStatus WriteHeader(TOutputSink& output) const {
    return FHeader ? output.Write(FHeader->data(), FHeader->size()) : TIoStatus::Success();
  }

  // Where the merges count the rows they drop, with Unique.
  std::int64_t* Dropped() { return FJob.Unique ? &FDone.RowsDropped : nullptr; }

  const TExternalSortJob& FJob;
  const TCollatorFor& FCollatorFor;
  TProgress* FProgress;
  TLineChunks FChunks;
  const std::size_t FRunBytes;
  const std::size_t FOutputBytes;
  const std::size_t FPerMerge;
  TChunkBudget FBudget;
  // A piece's steps are timed but report no phase of their own: the file's
  // progress is the bytes sorted into runs.
  TProgress FPieceSteps;
  std::optional<TCollator> FCollator;  // once the file's encoding is known
  TExternalResult FDone;
  // The keys, once the first piece has told the file's columns.
  std::vector<TSortKey> FKeys;
  std::optional<TRunOrder> FOrder;
  std::int64_t FLinesBefore = 0;  // the lines of the pieces before
  std::optional<std::string> FHeader;
  std::vector<TSortRun> FRuns;
  std::size_t FRunsWritten = 0;
  bool FWhole = false;  // the file was one piece, written without runs
};

}  // namespace

TExternalResult SortExternally(const TExternalSortJob& job, const TCollatorFor& collatorFor, TOutputSink& output,
                               TProgress* progress) {
  return TExternalSortWork(job, collatorFor, progress).Run(output);
}

}  // namespace lorvane
