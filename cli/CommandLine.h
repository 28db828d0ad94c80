#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/QuoteMode.h"
#include "document/Separator.h"
#include "sort/RowSort.h"

namespace lorvane {

struct TCommandLine {
  bool ShowHelp = false;
  bool ShowVersion = false;
  bool ShowTimings = false;
  bool ShowProgress = false;
  bool HasHeader = false;  // the first row stays first
  char SplitChar = DefaultSeparator;
  bool GuessSeparator = false;  // -t auto: SplitChar, unless another separator cuts the file into columns
  TQuoteMode Quotes = TQuoteMode::Auto;
  std::vector<TSortKey> Keys;     // most significant first; 1:asc when none is given
  std::string OutputPath;         // empty: the default save name; "-": standard output
  std::string Encoding;           // the input's encoding as ICU names it; empty or "auto": decided per file
  std::string InputPath;          // "-": standard input, and then standard output unless -o says otherwise
  std::uint64_t MemoryBytes = 0;  // 0: what the machine and the process limits allow
  std::string TemporaryFolder;    // empty: $TMPDIR, else /tmp
  // The collation as ICU's locale ID ("" is the root order); none: the locale environment's.
  std::optional<std::string> CollationLocale;
};

struct TParsedCommandLine {
  bool Ok = false;
  std::string Error;  // one line, when not Ok
  TCommandLine Options;
};

// Parses the arguments that follow the program name, as GNU programs do:
// short options grouped, long ones abbreviated, --name=VALUE or --name VALUE,
// operands among the options, and -- ending them.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help: the usage, every option and what it does, the exit status.
std::string UsageText();

}  // namespace lorvane
