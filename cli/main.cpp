// lorvane-sort: load, sort and save a delimited text file without a window.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ProgressPrinter.h"
#include "cli/QuotedName.h"
#include "document/TableDocument.h"
#include "merge/ExternalSort.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "platform/Collator.h"
#include "platform/DescriptorPath.h"
#include "platform/FdSink.h"
#include "platform/LocaleEnvironment.h"
#include "platform/PhaseLog.h"
#include "platform/SafeWrite.h"
#include "platform/SignalCleanup.h"
#include "platform/SystemMemory.h"
#include "platform/TempFile.h"
#include "platform/TextEncoding.h"
#include "sort/RowSort.h"

namespace {

constexpr int ExitWritten = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsageError = 2;
constexpr const char* ProgramName = "lorvane-sort";
constexpr const char* StandardOutputName = "-";
// What a save gathers before each write: enough for few, large writes, and
// small beside the file, which then needs no second copy of itself.
constexpr std::size_t SaveBufferBytes = std::size_t{16} << 20;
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

// How messages name the output descriptor.
std::string OutputDescriptorName(const lorvane::TCommandLine& options) {
  return options.OutputPath == StandardOutputName ? StandardOutputLabel : lorvane::QuotedName(options.OutputPath);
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

int PathError(const std::string& path, const std::string& reason) {
  return FileError(lorvane::QuotedName(path), reason);
}

// Help and version go out in one checked write, so that a full disk or a
// closed pipe is reported rather than lost in a stream's buffer.
int PrintToStandardOutput(const std::string& text) {
  const lorvane::TIoStatus status = lorvane::WriteAll(STDOUT_FILENO, text.data(), text.size());
  return status.Ok() ? ExitWritten : FileError(StandardOutputLabel, status.Reason());
}

void PrintTimings(const lorvane::TPhaseLog& phases) {
  double total = 0;
  for (const auto& [name, seconds] : phases.Phases()) {
    std::fprintf(stderr, "%-28s %8.3f s\n", name.c_str(), seconds);
    total += seconds;
  }
  std::fprintf(stderr, "%-28s %8.3f s\n", "total", total);
}

int KeyBeyondColumns(const lorvane::TSortKey& key, std::int64_t colCount) {
  return UsageError("key column " + std::to_string(key.Column + 1) + " is beyond the file's " +
                    std::to_string(colCount) + " column(s)");
}

// The collation named by --collation, else the locale environment's, for
// texts in `codePage`.
lorvane::TCollator CollatorFor(const lorvane::TCommandLine& options, const std::string& codePage) {
  if (options.CollationLocale) return lorvane::TCollator(*options.CollationLocale, lorvane::TCodePage(codePage));
  return lorvane::TCollator::FromEnvironment(lorvane::TCodePage(codePage));
}

std::uint64_t MemoryBudget(const lorvane::TCommandLine& options) {
  if (options.MemoryBytes != 0) return options.MemoryBytes;
  const std::uint64_t physical = lorvane::PhysicalMemoryBytes();
  return physical != 0 ? physical / 2 : FallbackMemoryBytes;
}

int ReportExternal(const lorvane::TExternalResult& result, const lorvane::TExternalSortJob& job,
                   const std::string& outputName) {
  switch (result.Failure) {
    case lorvane::TExternalFailure::None: return ExitWritten;
    case lorvane::TExternalFailure::Input: return PathError(job.InputPath, result.Status.Reason());
    case lorvane::TExternalFailure::Temporary: return PathError(job.TemporaryFolder, result.Status.Reason());
    case lorvane::TExternalFailure::Output: return FileError(outputName, result.Status.Reason());
    case lorvane::TExternalFailure::KeyBeyondColumns: break;
  }
  for (const lorvane::TSortKey& key : job.Keys) {
    if (key.Column >= result.ColCount) return KeyBeyondColumns(key, result.ColCount);
  }
  return ExitFileError;
}

// A file that would not fit in the memory budget: sorted in pieces through
// temporary runs, into the same output the in-memory sort writes.
int SortLarge(const lorvane::TCommandLine& options, std::uint64_t memory, lorvane::TPhaseLog* phases,
              lorvane::TProgress* progress) {
  const lorvane::TExternalSortJob job{
      options.InputPath,
      options.SplitChar,
      options.Keys,
      options.HasHeader,
      memory,
      options.TemporaryFolder.empty() ? lorvane::DefaultTemporaryFolder() : options.TemporaryFolder,
      {options.Encoding, lorvane::CodePageName(), lorvane::CharacterLocaleName()}};
  const lorvane::TCollator collator = CollatorFor(options, job.Encoding.LocaleCodePage);
  if (const std::optional<int> fd = OutputDescriptor(options)) {
    lorvane::TFdSink output(*fd);
    return ReportExternal(lorvane::SortExternally(job, collator, output, phases, progress), job,
                          OutputDescriptorName(options));
  }
  const std::string outputPath =
      options.OutputPath.empty() ? lorvane::MakeSaveName(options.InputPath) : options.OutputPath;
  lorvane::TSafeFileWriter file(outputPath);
  if (const lorvane::TIoStatus status = file.Open(); !status.Ok()) return PathError(outputPath, status.Reason());
  const lorvane::TExternalResult result = lorvane::SortExternally(job, collator, file, phases, progress);
  if (result.Failure != lorvane::TExternalFailure::None)
    return ReportExternal(result, job, lorvane::QuotedName(outputPath));
  const lorvane::TIoStatus status = file.Commit();
  lorvane::MarkPhase(phases, "write");
  return status.Ok() ? ExitWritten : PathError(outputPath, status.Reason());
}

int Sort(const lorvane::TCommandLine& options, lorvane::TPhaseLog* phases, lorvane::TProgress* progress) {
  const std::uint64_t memory = MemoryBudget(options);
  if (!lorvane::FitsInMemory(options.InputPath, options.SplitChar, options.Keys.size(), memory)) {
    return SortLarge(options, memory, phases, progress);
  }
  lorvane::TTableDocument document;
  document.SetSplitChar(options.SplitChar);
  document.SetHeaderRow(options.HasHeader);
  document.SetFileName(options.InputPath);
  document.SetEncodingName(options.Encoding);
  if (options.InputPath == StandardInputName) document.SetInputDescriptor(STDIN_FILENO);
  const lorvane::TLoadResult load = document.LoadDocument(phases, progress);
  if (load.Status == lorvane::TLoadStatus::Failed) return FileError(InputName(options), load.Reason);
  if (phases != nullptr) {
    std::fprintf(stderr, "%-28s %s (%s)\n", "encoding", document.Encoding().Name.c_str(),
                 lorvane::EncodingSourceName(document.Encoding().Source));
  }

  if (load.Status == lorvane::TLoadStatus::Loaded) {
    lorvane::TKeyList keys;
    for (const lorvane::TSortKey& key : options.Keys) {
      if (key.Column >= document.ColCount()) return KeyBeyondColumns(key, document.ColCount());
      keys.emplace_back(key);
    }
    lorvane::SortRowOrder(document, keys, CollatorFor(options, document.Encoding().TextCodePage), phases, progress);
  }

  if (const std::optional<int> fd = OutputDescriptor(options)) {
    lorvane::TFdSink output(*fd);
    const lorvane::TIoStatus status = lorvane::WriteRows(document, output, progress, SaveBufferBytes);
    lorvane::MarkPhase(phases, "write");
    return status.Ok() ? ExitWritten : FileError(OutputDescriptorName(options), status.Reason());
  }
  const std::string outputPath =
      options.OutputPath.empty() ? lorvane::MakeSaveName(options.InputPath) : options.OutputPath;
  const lorvane::TIoStatus status = lorvane::SaveDocument(document, outputPath, progress, SaveBufferBytes);
  lorvane::MarkPhase(phases, "write");
  return status.Ok() ? ExitWritten : PathError(outputPath, status.Reason());
}

int Run(const lorvane::TCommandLine& options) {
  lorvane::TPhaseLog phases;
  lorvane::TProgress progress([](const lorvane::TProgressState& state) { ProgressLine.Show(state); });
  const int exitCode =
      Sort(options, options.ShowTimings ? &phases : nullptr, options.ShowProgress ? &progress : nullptr);
  EndProgressLine();
  if (options.ShowTimings) PrintTimings(phases);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  lorvane::InstallSignalCleanup();
  const lorvane::TParsedCommandLine parsed = lorvane::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Ok) return UsageError(parsed.Error);
  if (parsed.Options.ShowHelp) return PrintToStandardOutput(lorvane::UsageText);
  if (parsed.Options.ShowVersion) return PrintToStandardOutput(std::string(ProgramName) + " " + LORVANE_VERSION + "\n");
  if (const std::string& encoding = parsed.Options.Encoding;
      !encoding.empty() && encoding != "auto" && !lorvane::IsKnownEncoding(encoding)) {
    return UsageError("unknown encoding '" + encoding + "'");
  }
  try {
    return Run(parsed.Options);
  } catch (const std::bad_alloc&) {
    return FileError(InputName(parsed.Options), lorvane::NotEnoughMemoryReason);
  } catch (const lorvane::TTextTooLong& error) {
    return FileError(InputName(parsed.Options), error.what());
  }
}
