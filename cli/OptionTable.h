#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The words an option's value may be, for the bash completion to offer.
using TValueWords = std::vector<std::string> (*)();

// Where an option is listed.
enum class TListing {
  Usage,          // in the usage line and the help
  UsageRepeated,  // in the usage line as given any number of times, and the help
  HelpOnly,       // in the help only: used alone (--help, --version)
  Hidden,         // nowhere: for the bash completion's use
};

// One option of lorvane-sort: its names, its value, its help and what it
// does. The parser, the usage line, --help and the bash completion (through
// --help and --words-of) all read the one table of these.
struct TOption {
  char Short = '\0';            // '\0': no short name
  const char* Long = nullptr;   // without the dashes; nullptr: no long name
  const char* Value = nullptr;  // the value's placeholder in the help; nullptr: takes no value
  const char* Help = nullptr;   // its lines in the help, each ended by a line break
  TTakeOption Take = nullptr;
  TListing Listing = TListing::Usage;
  TValueWords Words = nullptr;  // nullptr: no words to offer, such as for a path
};

// Every option, in the order the help lists them.
std::span<const TOption> CommandLineOptions();

// The option that `name` names as typed, -t or --field-separator, or nullptr.
const TOption* OptionNamed(std::string_view name);

// The usage line's options, each in brackets ("[-t SEP]", "[--header]").
std::vector<std::string> OptionsUsage();

// The help's list of the options: each option's names, then its lines.
std::string OptionsHelp();

}  // namespace lorvane
