#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/LoadOptions.h"
#include "document/QuoteMode.h"
#include "document/Separator.h"
#include "sort/RowSort.h"

namespace lorvane {

struct TCommandLine {
  bool ShowHelp = false;
  bool ShowVersion = false;
  std::string WordsOf;  // --words-of: the option, as typed, whose value's words are printed
  bool ShowTimings = false;
  bool ShowProgress = false;
  bool Unique = false;      // of rows equal on every key only the first in the file is kept
  bool IgnoreCase = false;  // texts compare without regard to case and full- or half-width forms
  bool CheckOnly = false;   // nothing is written: whether the file is in order is told by the exit status
  // -t, --quotes, -e and --header: how the file is read. -t auto sets
  // GuessSeparator, ; staying the separator unless another cuts the file
  // into columns.
  TLoadOptions Load;
  // Most significant first; when none is given, 1:asc, or with Unique none
  // at all: every column in turn (see KeysOfSort).
  std::vector<TSortKey> Keys;
  std::string OutputPath;         // empty: the default save name; "-": standard output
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

// The words the value of the option named `name` may be, a line each: what
// the bash completion offers after it.
std::string ValueWordsText(std::string_view name);

}  // namespace lorvane
