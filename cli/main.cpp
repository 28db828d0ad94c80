// lorvane-sort: load, sort and save a delimited text file without a window.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/DescriptorPath.h"
#include "cli/Environment.h"
#include "cli/OptionValues.h"
#include "cli/ProgressPrinter.h"
#include "cli/QuotedName.h"
#include "cli/SystemMemory.h"
#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "encoding/LocaleEnvironment.h"
#include "encoding/TextEncoding.h"
#include "external/ExternalSort.h"
#include "io/DeviceOutput.h"
#include "io/FdSink.h"
#include "io/SafeWrite.h"
#include "io/SignalCleanup.h"
#include "io/TempFile.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "sort/RankTupleSort.h"
#include "sort/RowSort.h"
#include "sort/SortCheck.h"

namespace {

constexpr int ExitWritten = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsageError = 2;
constexpr const char* ProgramName = "lorvane-sort";
constexpr const char* StandardOutputName = "-";
// The memory budget where the system does not say how much it has.
constexpr std::uint64_t FallbackMemoryBytes = std::uint64_t{1} << 30;
constexpr const char* StandardInputName = "-";

// How messages name the input: standard input, or the path given, quoted.
std::string InputName(const lorvane::TCommandLine& options) {
  return options.InputPath == StandardInputName ? "standard input" : lorvane::QuotedName(options.InputPath);
}
constexpr const char* StandardOutputLabel = "standard output";

// The descriptor the output goes into where it stands: standard output for
// "-", or the one that a name such as /dev/stdout or /dev/fd/3 names.
std::optional<int> OutputDescriptor(const lorvane::TCommandLine& options) {
  if (options.OutputPath == StandardOutputName) return STDOUT_FILENO;
  if (options.OutputPath.empty()) return std::nullopt;
  return lorvane::DescriptorNamedBy(options.OutputPath);
}

// The file the output replaces: the one named by -o, else the default save name.
std::string OutputPath(const lorvane::TCommandLine& options) {
  return options.OutputPath.empty() ? lorvane::MakeSaveName(options.InputPath) : options.OutputPath;
}

// Where the output goes: into Fd where it stands (standard output, an open
// descriptor, a device or a FIFO), else to a file that replaces Path.
struct TOutputTarget {
  std::string Path;
  lorvane::TUniqueFd Device;
  std::optional<int> Fd;
};

lorvane::TIoStatus OpenOutputTarget(const lorvane::TCommandLine& options, TOutputTarget& target) {
  target.Path = OutputPath(options);
  target.Fd = OutputDescriptor(options);
  if (target.Fd) return lorvane::TIoStatus::Success();
  lorvane::TIoStatus status = lorvane::OpenDeviceOutput(target.Path, target.Device);
  if (target.Device.Valid()) target.Fd = target.Device.Get();
  return status;
}

// Where --progress goes. A message ends a line it is redrawing first, so
// that the two do not share a line.
lorvane::TProgressPrinter ProgressLine(stderr, ::isatty(STDERR_FILENO) == 1);

void EndProgressLine() { ProgressLine.Finish(); }

int UsageError(const std::string& message) {
  EndProgressLine();
  std::cerr << ProgramName << ": " << message << "\n"
            << "Try '" << ProgramName << " --help' for more information.\n";
  return ExitUsageError;
}

// `name` as it is to be shown, such as "standard output".
int FileError(const std::string& name, const std::string& reason) {
  EndProgressLine();
  std::cerr << ProgramName << ": " << name << ": " << reason << "\n";
  return ExitFileError;
}

// A failure that is neither a file's nor the command line's.
int ProgramError(const std::string& reason) {
  EndProgressLine();
  std::cerr << ProgramName << ": " << reason << "\n";
  return ExitFileError;
}

int PathError(const std::string& path, const std::string& reason) {
  return FileError(lorvane::QuotedName(path), reason);
}

// A failure to write `path`, naming the folder where that was at fault.
int WriteError(const std::string& path, const lorvane::TIoStatus& status) {
  if (status.Folder().empty()) return PathError(path, status.Reason());
  return PathError(
      path, "cannot create a file in the folder " + lorvane::QuotedName(status.Folder()) + ": " + status.Reason());
}

// Opens where the output goes and hands `write` the sink for it and the
// name messages give it; `write` returns the exit code. A descriptor (the
// output where it stands) takes the bytes as they come. A file is written
// beside its place and replaces it once `write` has written it all, which
// ends the "write" step; a failure leaves it as it was.
template <typename TWrite>
int WriteOutput(const lorvane::TCommandLine& options, lorvane::TProgress* progress, TWrite&& write) {
  TOutputTarget target;
  if (const lorvane::TIoStatus status = OpenOutputTarget(options, target); !status.Ok()) {
    return PathError(target.Path, status.Reason());
  }
  if (target.Fd) {
    lorvane::TFdSink output(*target.Fd);
    return write(output, target.Path == StandardOutputName ? StandardOutputLabel : lorvane::QuotedName(target.Path));
  }
  lorvane::TSafeFileWriter file(target.Path);
  if (const lorvane::TIoStatus status = file.Open(); !status.Ok()) return WriteError(target.Path, status);
  if (const int code = write(file, lorvane::QuotedName(target.Path)); code != ExitWritten) return code;
  const lorvane::TIoStatus status = file.Commit();
  lorvane::MarkStep(progress, "write");
  return status.Ok() ? ExitWritten : WriteError(target.Path, status);
}

// Help and version go out in one checked write, so that a full disk or a
// closed pipe is reported rather than lost in a stream's buffer.
int PrintToStandardOutput(const std::string& text) {
  const lorvane::TIoStatus status = lorvane::WriteAll(STDOUT_FILENO, text.data(), text.size());
  return status.Ok() ? ExitWritten : FileError(StandardOutputLabel, status.Reason());
}

// A file sorted through runs passes through the same phases once a piece:
// each is shown once, with the time of all its passes, in the order first met.
void PrintTimings(const lorvane::TProgress& progress) {
  std::vector<std::pair<std::string, double>> summed;
  auto stepStart = progress.TimesStarted();
  for (const auto& [name, at] : progress.Marks()) {
    const double seconds = std::chrono::duration<double>(at - stepStart).count();
    stepStart = at;
    const auto same =
        std::find_if(summed.begin(), summed.end(), [&](const auto& phase) { return phase.first == name; });
    if (same == summed.end()) {
      summed.emplace_back(name, seconds);
    } else {
      same->second += seconds;
    }
  }
  double total = 0;
  for (const auto& [name, seconds] : summed) {
    std::fprintf(stderr, "%-28s %8.3f s\n", name.c_str(), seconds);
    total += seconds;
  }
  std::fprintf(stderr, "%-28s %8.3f s\n", "total", total);
}

// Auto found a malformed quoted field and read the file line by line.
void WarnQuotesNotRead(const std::string& name, const lorvane::TQuoteFault& fault) {
  if (!fault.Found()) return;
  EndProgressLine();
  std::cerr << ProgramName << ": " << name
            << ": warning: quotes not read, the file is read line by line: " << lorvane::DescribeQuoteFault(fault)
            << "\n";
}

// The loader's rules dropped the text after a CR or NUL byte inside a field.
void WarnTextLost(const std::string& name, std::int64_t rows) {
  if (rows == 0) return;
  EndProgressLine();
  std::cerr << ProgramName << ": " << name << ": warning: " << rows << (rows == 1 ? " line lost" : " lines lost")
            << " the text after a CR or NUL byte inside a field\n";
}

// How the file was read, whether whole or in pieces through runs: what
// the warnings and --timings say of it.
struct TReading {
  lorvane::TQuoteFault QuoteFault;  // why Auto read the file line by line
  std::int64_t RowsLosingText = 0;
  std::string EncodingName;  // empty: the file was not read so far
  lorvane::TEncodingSource EncodingSource = lorvane::TEncodingSource::Locale;
  char SplitChar = lorvane::DefaultSeparator;
  bool QuotesRead = false;
};

// The warnings of a reading, and with --timings its encoding, separator
// and quotes.
void ReportReading(const lorvane::TCommandLine& options, const TReading& reading) {
  WarnQuotesNotRead(InputName(options), reading.QuoteFault);
  WarnTextLost(InputName(options), reading.RowsLosingText);
  if (!options.ShowTimings || reading.EncodingName.empty()) return;
  std::fprintf(stderr, "%-28s %s (%s)\n", "encoding", reading.EncodingName.c_str(),
               lorvane::EncodingSourceName(reading.EncodingSource));
  std::fprintf(stderr, "%-28s %s (%s)\n", "separator", lorvane::SeparatorName(reading.SplitChar).c_str(),
               options.Load.GuessSeparator ? "detected" : "given");
  std::fprintf(stderr, "%-28s %s\n", "quotes", reading.QuotesRead ? "read" : "not read");
}

std::string TemporaryFolder(const lorvane::TCommandLine& options) {
  return options.TemporaryFolder.empty() ? lorvane::DefaultTemporaryFolder() : options.TemporaryFolder;
}

int KeyBeyondColumnsError(const lorvane::TSortKey& key, std::int64_t colCount) {
  return UsageError("key column " + std::to_string(key.Column + 1) + " is beyond the file's " +
                    std::to_string(colCount) + " column(s)");
}

// The collation named by --collation, else the locale environment's, for
// texts in `codePage`.
lorvane::TCollator CollatorFor(const lorvane::TCommandLine& options, const std::string& codePage) {
  return lorvane::SortCollator(options.CollationLocale, lorvane::TCodePage(codePage), options.IgnoreCase);
}

// What -u removed: a line of --timings, and a line of its own with --progress.
void ReportRowsDropped(const lorvane::TCommandLine& options, std::int64_t rows) {
  if (!options.Unique) return;
  if (options.ShowProgress) {
    EndProgressLine();
    std::cerr << ProgramName << ": " << InputName(options) << ": " << rows
              << (rows == 1 ? " repeated row removed\n" : " repeated rows removed\n");
  }
  if (options.ShowTimings) std::fprintf(stderr, "%-28s %lld\n", "repeated rows removed", static_cast<long long>(rows));
}

// How -c names the input: as given, "-" for standard input.
std::string CheckedName(const lorvane::TCommandLine& options) {
  return options.InputPath == StandardInputName ? StandardInputName : lorvane::QuotedName(options.InputPath);
}

// The end of -c: in order, or the first row out of order named.
int ReportDisorder(const lorvane::TCommandLine& options, const std::optional<lorvane::TDisorder>& disorder) {
  if (!disorder) return ExitWritten;
  EndProgressLine();
  std::cerr << ProgramName << ": " << CheckedName(options) << ":" << disorder->Line << ": disorder: " << disorder->Row
            << "\n";
  return ExitFileError;
}

// -c on a loaded document: whether its rows, a header row aside, are in
// the order of the keys.
int CheckOrder(const lorvane::TCommandLine& options, lorvane::TTableDocument& document,
               const lorvane::TCollator& collator, lorvane::TProgress* progress) {
  const std::vector<lorvane::TSortKey> keys = lorvane::KeysOfSort(options.Keys, options.Unique, document.ColCount());
  const std::span<lorvane::TOneRow*> rows = lorvane::RowsToSort(document, document.RowOrder());
  const std::optional<std::size_t> place =
      lorvane::FirstDisorder(document.Rows(), rows, keys, collator, options.Unique, progress);
  lorvane::MarkStep(progress, "check the order");
  if (!place) return ExitWritten;
  const std::size_t position = *place + (document.RowOrder().size() - rows.size());
  return ReportDisorder(options, lorvane::DisorderAt(document, position, 0, collator.CodePage()));
}

// Where -c through runs "writes": nowhere, as it never does.
class TNoOutput final : public lorvane::TOutputSink {
 public:
  lorvane::TIoStatus Write(const char*, std::size_t) override { return lorvane::TIoStatus::Success(); }
};

// The smallest piece a sort through runs takes, unless the environment
// sets another: tests set it lower, to make many runs of small files.
std::uint64_t SmallestPiece() {
  const char* bytes = std::getenv(lorvane::SmallestPieceVariable);
  return bytes != nullptr ? std::strtoull(bytes, nullptr, 10) : lorvane::DefaultSmallestPieceBytes;
}

std::uint64_t MemoryBudget(const lorvane::TCommandLine& options) {
  if (options.MemoryBytes != 0) return options.MemoryBytes;
  const std::uint64_t budget = lorvane::DefaultMemoryBudget();
  return budget != 0 ? budget : FallbackMemoryBytes;
}

int ReportExternal(const lorvane::TExternalResult& result, const lorvane::TExternalSortJob& job,
                   const std::string& inputName, const std::string& outputName) {
  switch (result.Failure) {
    case lorvane::TExternalFailure::None: return ExitWritten;
    case lorvane::TExternalFailure::Input: return FileError(inputName, result.Status.Reason());
    case lorvane::TExternalFailure::Temporary: return PathError(job.TemporaryFolder, result.Status.Reason());
    case lorvane::TExternalFailure::Output: return FileError(outputName, result.Status.Reason());
    case lorvane::TExternalFailure::KeyBeyondColumns: return KeyBeyondColumnsError(result.KeyBeyond, result.ColCount);
    case lorvane::TExternalFailure::Descriptors:
    case lorvane::TExternalFailure::Cancelled: return ProgramError(result.Status.Reason());
  }
  return ExitFileError;
}

// A file that would not fit in the memory budget: sorted in pieces through
// temporary runs, into the same output the in-memory sort writes. The
// bytes are read from `readPath`: the input itself, or a copy of a pipe.
int SortLarge(const lorvane::TCommandLine& options, const std::string& readPath, std::uint64_t memory,
              lorvane::TProgress* progress) {
  const lorvane::TExternalSortJob job{.InputPath = readPath,
                                      .Load = options.Load,
                                      .Keys = options.Keys,
                                      .MemoryBytes = memory,
                                      .SmallestPieceBytes = SmallestPiece(),
                                      .TemporaryFolder = TemporaryFolder(options),
                                      .Unique = options.Unique,
                                      .CheckOnly = options.CheckOnly};
  const auto collatorFor = [&options](const lorvane::TCodePage& codePage) {
    return CollatorFor(options, codePage.Name());
  };
  const auto report = [&](const lorvane::TExternalResult& result, const std::string& outputName) {
    ReportReading(options, {.QuoteFault = result.QuoteFault,
                            .RowsLosingText = result.RowsLosingText,
                            .EncodingName = result.EncodingName,
                            .EncodingSource = result.EncodingSource,
                            .SplitChar = result.SplitChar,
                            .QuotesRead = result.QuotesRead});
    const int code = ReportExternal(result, job, InputName(options), outputName);
    if (code != ExitWritten) return code;
    if (options.CheckOnly) return ReportDisorder(options, result.Disorder);
    ReportRowsDropped(options, result.RowsDropped);
    return code;
  };
  if (options.CheckOnly) {
    TNoOutput nowhere;
    return report(lorvane::SortExternally(job, collatorFor, nowhere, progress), StandardOutputLabel);
  }
  return WriteOutput(options, progress, [&](lorvane::TOutputSink& output, const std::string& outputName) {
    return report(lorvane::SortExternally(job, collatorFor, output, progress), outputName);
  });
}

// Whether the input is a stream, such as a pipe: neither a file that can
// be looked at before it is read and read again, nor a folder.
bool InputIsStream(const lorvane::TCommandLine& options) {
  struct stat info {};
  const int result =
      options.InputPath == StandardInputName ? ::fstat(STDIN_FILENO, &info) : ::stat(options.InputPath.c_str(), &info);
  return result == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// A stream sorted within -S: it cannot be measured or read twice, so it is
// read into a nameless temporary file first, then sorted through runs.
int SortStreamLarge(const lorvane::TCommandLine& options, std::uint64_t memory, lorvane::TProgress* progress) {
  lorvane::TUniqueFd opened;
  int from = STDIN_FILENO;
  if (options.InputPath != StandardInputName) {
    opened = lorvane::TUniqueFd(::open(options.InputPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened.Valid()) return PathError(options.InputPath, std::strerror(errno));
    from = opened.Get();
  }
  const std::string folder = TemporaryFolder(options);
  lorvane::TUniqueFd copy;
  if (const lorvane::TIoStatus status = lorvane::CopyToUnnamedFile(from, folder, copy); !status.Ok()) {
    return status.Folder().empty() ? FileError(InputName(options), status.Reason())
                                   : PathError(folder, status.Reason());
  }
  lorvane::MarkStep(progress, "read into a temporary file");
  return SortLarge(options, "/proc/self/fd/" + std::to_string(copy.Get()), memory, progress);
}

bool StandardInputIsFile() {
  struct stat info {};
  return ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

// How the input is read: loaded whole, read in pieces where it stands
// into runs, or first copied into a temporary file, as a stream must be.
enum class TReadWay { Whole, Runs, CopiedIntoRuns };

struct TInputPlan {
  TReadWay Way = TReadWay::Whole;
  std::string ReadPath;  // with Runs: where the bytes are read from
};

TInputPlan PlanInput(const lorvane::TCommandLine& options, std::uint64_t memory) {
  // A regular file on standard input is measured and read in pieces as a
  // named one is, where it stands unread; one read partly already is
  // sorted from where it stands, as a stream is.
  std::string readPath = options.InputPath;
  if (options.InputPath == StandardInputName && StandardInputIsFile()) {
    if (::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
      readPath = "/proc/self/fd/" + std::to_string(STDIN_FILENO);
    } else if (options.MemoryBytes != 0) {
      return {TReadWay::CopiedIntoRuns, {}};
    }
  }
  if (options.MemoryBytes != 0 && InputIsStream(options)) return {TReadWay::CopiedIntoRuns, {}};
  if (!lorvane::FitsInMemory(readPath, options.Load.SplitChar, options.Keys, options.Unique, memory)) {
    return {TReadWay::Runs, readPath};
  }
  return {TReadWay::Whole, {}};
}

// The input loaded whole, sorted (or with -c checked) in memory and written.
int SortInMemory(const lorvane::TCommandLine& options, lorvane::TProgress* progress) {
  lorvane::TTableDocument document;
  document.SetLoadOptions(options.Load);
  document.SetFileName(options.InputPath);
  document.SetColumnWidths(lorvane::TColumnWidths::NotMeasured);
  if (options.InputPath == StandardInputName) document.SetInputDescriptor(STDIN_FILENO);
  const lorvane::TLoadResult load = document.LoadDocument(progress);
  if (load.Status == lorvane::TLoadStatus::Failed) return FileError(InputName(options), load.Reason);
  ReportReading(options, {.QuoteFault = load.QuoteFault,
                          .RowsLosingText = load.RowsLosingText,
                          .EncodingName = document.Encoding().Name,
                          .EncodingSource = document.Encoding().Source,
                          .SplitChar = document.SplitChar(),
                          .QuotesRead = document.QuotesRead()});
  if (load.Status == lorvane::TLoadStatus::Loaded) {
    if (const auto key = lorvane::KeyBeyondColumns(options.Keys, document.ColCount())) {
      return KeyBeyondColumnsError(*key, document.ColCount());
    }
    const lorvane::TCollator collator = CollatorFor(options, document.Encoding().TextCodePage);
    if (options.CheckOnly) return CheckOrder(options, document, collator, progress);
    const std::int64_t loadedRows = document.RowCount();
    // The window's one pass per key, on request, to hold the two sorts to the same bytes.
    if (std::getenv(lorvane::SortPassesVariable) != nullptr) {
      lorvane::SortRowOrder(document, options.Keys, collator, progress, options.Unique);
    } else {
      lorvane::SortRowOrderAtOnce(document, options.Keys, collator, progress, lorvane::TupleNarrowBits, options.Unique);
    }
    ReportRowsDropped(options, loadedRows - document.RowCount());
  }
  if (options.CheckOnly) return ExitWritten;

  return WriteOutput(options, progress, [&](lorvane::TOutputSink& output, const std::string& outputName) {
    lorvane::TIoStatus status;
    // No memory for the buffer the rows go through is a failure to write them.
    try {
      status = lorvane::WriteRows(document, output, progress, lorvane::SaveBufferBytes);
    } catch (const std::bad_alloc&) {
      status = lorvane::TIoStatus::NotEnoughMemory();
    }
    lorvane::MarkStep(progress, "write");
    return status.Ok() ? ExitWritten : FileError(outputName, status.Reason());
  });
}

int Sort(const lorvane::TCommandLine& options, lorvane::TProgress* progress) {
  const std::uint64_t memory = MemoryBudget(options);
  const TInputPlan plan = PlanInput(options, memory);
  switch (plan.Way) {
    case TReadWay::Whole: return SortInMemory(options, progress);
    case TReadWay::Runs: return SortLarge(options, plan.ReadPath, memory, progress);
    case TReadWay::CopiedIntoRuns: return SortStreamLarge(options, memory, progress);
  }
  return ExitFileError;
}

int Run(const lorvane::TCommandLine& options) {
  lorvane::TProgress::TListener showProgress;
  if (options.ShowProgress) showProgress = [](const lorvane::TProgressState& state) { ProgressLine.Show(state); };
  lorvane::TProgress progress(std::move(showProgress));
  if (options.ShowTimings) progress.KeepTimes();
  const int exitCode = Sort(options, options.ShowProgress || options.ShowTimings ? &progress : nullptr);
  EndProgressLine();
  if (options.ShowTimings) PrintTimings(progress);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  lorvane::InstallSignalCleanup();
  const lorvane::TParsedCommandLine parsed = lorvane::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Ok) return UsageError(parsed.Error);
  if (parsed.Options.ShowHelp) return PrintToStandardOutput(lorvane::UsageText());
  if (!parsed.Options.WordsOf.empty()) return PrintToStandardOutput(lorvane::ValueWordsText(parsed.Options.WordsOf));
  if (parsed.Options.ShowVersion) return PrintToStandardOutput(std::string(ProgramName) + " " + LORVANE_VERSION + "\n");
  if (const std::string& encoding = parsed.Options.Load.EncodingName;
      !encoding.empty() && encoding != "auto" && !lorvane::IsKnownEncoding(encoding)) {
    return UsageError("unknown encoding '" + encoding + "'");
  }
  try {
    return Run(parsed.Options);
  } catch (const std::bad_alloc&) {
    return FileError(InputName(parsed.Options), lorvane::NotEnoughMemoryReason);
  } catch (const lorvane::TTextTooLong& error) {
    return FileError(InputName(parsed.Options), error.what());
  } catch (const lorvane::TRowTooLong& error) {
    return FileError(InputName(parsed.Options), error.what());
  } catch (const lorvane::TCollationFailed& error) {
    return FileError(InputName(parsed.Options), error.what());
  } catch (const std::exception& error) {
    // A failure nothing above expected is still said, and ends the program as a failure.
    return ProgramError(std::string("internal error: ") + error.what());
  } catch (...) {
    return ProgramError("internal error: an unknown exception");
  }
}
