#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"

namespace lorvane {

// The command line as its options are taken, with what an option given twice
// must agree with.
struct TCommandLineDraft {
  TCommandLine Options;
  std::optional<std::string> SeparatorGiven;  // the first -t other than auto, as typed
};

// Takes an option's value (empty for an option without one) into the draft;
// gives the error, if any, as one line.
using TTakeOption = std::optional<std::string> (*)(const std::string& value, TCommandLineDraft& draft);

// One option of lorvane-sort: its names, its value, its help and what it
// does. The parser, --help and (through --help) the bash completion all read
// the one table of these.
struct TOption {
  char Short = '\0';            // '\0': no short name
  const char* Long = nullptr;   // without the dashes; nullptr: no long name
  const char* Value = nullptr;  // the value's placeholder in the help; nullptr: takes no value
  const char* Help = nullptr;   // its lines in the help, each ended by a line break
  TTakeOption Take = nullptr;
};

// Every option, in the order the help lists them.
std::span<const TOption> CommandLineOptions();

// The help's list of the options: each option's names, then its lines.
std::string OptionsHelp();

}  // namespace lorvane
