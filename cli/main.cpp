// lorvane-sort: load, sort and save a delimited text file without a window.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ProgressPrinter.h"
#include "document/TableDocument.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "platform/Collator.h"
#include "platform/FdSink.h"
#include "platform/PhaseLog.h"
#include "platform/TextEncoding.h"
#include "sort/RowSort.h"

namespace {

constexpr int ExitWritten = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsageError = 2;
constexpr const char* ProgramName = "lorvane-sort";
constexpr const char* StandardOutputName = "-";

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

int FileError(const std::string& path, const std::string& reason) {
  EndProgressLine();
  std::cerr << ProgramName << ": " << path << ": " << reason << "\n";
  return ExitFileError;
}

void PrintTimings(const lorvane::TPhaseLog& phases) {
  double total = 0;
  for (const auto& [name, seconds] : phases.Phases()) {
    std::fprintf(stderr, "%-28s %8.3f s\n", name.c_str(), seconds);
    total += seconds;
  }
  std::fprintf(stderr, "%-28s %8.3f s\n", "total", total);
}

int Sort(const lorvane::TCommandLine& options, lorvane::TPhaseLog* phases, lorvane::TProgress* progress) {
  lorvane::TTableDocument document;
  document.SetSplitChar(options.SplitChar);
  document.SetFileName(options.InputPath);
  document.SetEncodingName(options.Encoding);
  const lorvane::TLoadResult load = document.LoadDocument(phases, progress);
  if (load.Status == lorvane::TLoadStatus::Failed) return FileError(options.InputPath, load.Reason);
  if (phases != nullptr) {
    std::fprintf(stderr, "%-28s %s (%s)\n", "encoding", document.Encoding().Name.c_str(),
                 lorvane::EncodingSourceName(document.Encoding().Source));
  }

  if (load.Status == lorvane::TLoadStatus::Loaded) {
    lorvane::TKeyList keys;
    for (const lorvane::TSortKey& key : options.Keys) {
      if (key.Column >= document.ColCount()) {
        return UsageError("key column " + std::to_string(key.Column + 1) + " is beyond the file's " +
                          std::to_string(document.ColCount()) + " column(s)");
      }
      keys.emplace_back(key);
    }
    lorvane::SortRowOrder(document, keys,
                          lorvane::TCollator::FromEnvironment(lorvane::TCodePage(document.Encoding().TextCodePage)),
                          phases, progress);
  }

  if (options.OutputPath == StandardOutputName) {
    lorvane::TFdSink standardOutput(STDOUT_FILENO);
    const lorvane::TIoStatus status = lorvane::WriteRows(document, standardOutput, progress);
    lorvane::MarkPhase(phases, "write");
    return status.Ok() ? ExitWritten : FileError("standard output", status.Reason());
  }
  const std::string outputPath =
      options.OutputPath.empty() ? lorvane::MakeSaveName(options.InputPath) : options.OutputPath;
  const lorvane::TIoStatus status = lorvane::SaveDocument(document, outputPath, progress);
  lorvane::MarkPhase(phases, "write");
  return status.Ok() ? ExitWritten : FileError(outputPath, status.Reason());
}

int Run(const lorvane::TCommandLine& options) {
  lorvane::TPhaseLog phases;
  lorvane::TProgress progress([](const lorvane::TProgressState& state) { ProgressLine.Show(state); });
  const int exitCode = Sort(options, options.ShowTimings ? &phases : nullptr, options.ShowProgress ? &progress : nullptr);
  EndProgressLine();
  if (options.ShowTimings) PrintTimings(phases);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const lorvane::TParsedCommandLine parsed = lorvane::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Ok) return UsageError(parsed.Error);
  if (parsed.Options.ShowHelp) {
    std::cout << lorvane::UsageText;
    return ExitWritten;
  }
  if (parsed.Options.ShowVersion) {
    std::cout << ProgramName << " " << LORVANE_VERSION << "\n";
    return ExitWritten;
  }
  if (const std::string& encoding = parsed.Options.Encoding;
      !encoding.empty() && encoding != "auto" && !lorvane::IsKnownEncoding(encoding)) {
    return UsageError("unknown encoding '" + encoding + "'");
  }
  try {
    return Run(parsed.Options);
  } catch (const std::bad_alloc&) {
    return FileError(parsed.Options.InputPath, lorvane::NotEnoughMemoryReason);
  }
}
