#include "cli/CommandLine.h"

#include <getopt.h>

#include <cstring>
#include <vector>

#include "cli/HelpWrap.h"
#include "cli/OptionTable.h"

namespace lorvane {

namespace {

constexpr const char* UsageStart = "Usage: lorvane-sort ";
// The usage line's width, its continuation lines indented under its first option.
constexpr std::size_t UsageColumns = 72;

constexpr const char* UsageAbout =
    "Sort the lines of a delimited text file stably by one or more columns,\n"
    "in the collation order of the locale (LC_ALL, LC_COLLATE, LANG), and\n"
    "write them in the file's own format.\n"
    "\n";

// "Usage: lorvane-sort [-t SEP] ... FILE", from the table of options.
std::string UsageLine() {
  std::vector<std::string> items = OptionsUsage();
  items.emplace_back("FILE");
  const std::string indent(std::strlen(UsageStart), ' ');
  const std::string lines = WrapWords(items, UsageColumns - indent.size());
  std::string usage = UsageStart;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start) + 1;
    usage += (start == 0 ? "" : indent) + lines.substr(start, end - start);
    start = end;
  }
  return usage;
}

constexpr const char* UsageTail =
    "\n"
    "FILE is the file to sort: a regular file or a pipe, read to its end; -\n"
    "reads standard input and, without -o, writes to standard output.\n"
    "A long option may be shortened to any unique prefix of its name,\n"
    "short options may be grouped and joined to their value (-k2:desc),\n"
    "and -- ends the options.\n"
    "\n"
    "Exit status: 0 written, 1 input unreadable or output not written,\n"
    "2 usage error. With -c: 0 in order, 1 out of order (or unreadable).\n";

// getopt_long hands back the short name for a short option and this plus
// the option's place in the table for a long one, so that an error can tell
// which of the two the user typed.
constexpr int LongOptionBase = 256;

// The options' short names for getopt_long: the leading ':' makes a missing
// value its own answer, apart from an unknown option.
std::string ShortOptions() {
  std::string shortOptions = ":";
  for (const TOption& option : CommandLineOptions()) {
    if (option.Short == '\0') continue;
    shortOptions += option.Short;
    if (option.Value != nullptr) shortOptions += ':';
  }
  return shortOptions;
}

std::vector<option> LongOptions() {
  std::vector<option> longOptions;
  const std::span<const TOption> table = CommandLineOptions();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Long == nullptr) continue;
    longOptions.push_back({table[i].Long, table[i].Value != nullptr ? required_argument : no_argument, nullptr,
                           LongOptionBase + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  return longOptions;
}

const TOption* OptionFor(int answer) {
  const std::span<const TOption> table = CommandLineOptions();
  if (answer >= LongOptionBase) return &table[static_cast<std::size_t>(answer - LongOptionBase)];
  for (const TOption& option : table) {
    if (option.Short == answer) return &option;
  }
  return nullptr;
}

// The option as an error names it: -k, or --collation.
std::string OptionName(int answer) {
  const TOption* option = OptionFor(answer);
  if (answer >= LongOptionBase) return std::string("--") + option->Long;
  return std::string("-") + static_cast<char>(answer);
}

// The long options that `typed` (--he, or --he=1) is a prefix of.
std::vector<std::string> LongOptionsStartingWith(std::string_view typed) {
  typed = typed.substr(2, typed.find('=') - 2);
  std::vector<std::string> matches;
  for (const TOption& option : CommandLineOptions()) {
    if (option.Long != nullptr && std::string_view(option.Long).starts_with(typed)) {
      matches.push_back(std::string("--") + option.Long);
    }
  }
  return matches;
}

// Why getopt_long refused `typed`, an argument that starts with --.
std::string LongOptionError(const std::string& typed) {
  const std::vector<std::string> matches = LongOptionsStartingWith(typed);
  if (matches.size() < 2) return "unknown option '" + typed + "'";
  std::string message = "option '" + typed + "' is ambiguous; possibilities:";
  for (const std::string& match : matches) message += " " + match;
  return message;
}

TParsedCommandLine Failure(std::string message) { return {false, std::move(message), {}}; }

}  // namespace

std::string UsageText() { return UsageLine() + UsageAbout + OptionsHelp() + UsageTail; }

std::string ValueWordsText(std::string_view name) {
  std::string text;
  const TOption* option = OptionNamed(name);
  if (option == nullptr || option->Words == nullptr) return text;
  for (const std::string& word : option->Words()) text += word + "\n";
  return text;
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long takes argv as C strings and may reorder them, operands after
  // the options; the program's name stands first, as it expects.
  std::vector<std::string> storage = {"lorvane-sort"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  const std::string shortOptions = ShortOptions();
  const std::vector<option> longOptions = LongOptions();
  TCommandLineDraft draft;
  opterr = 0;
  optind = 0;  // starts getopt_long afresh, as for a new argv
  for (int answer;
       (answer = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
    if (answer == ':') return Failure("option " + OptionName(optopt) + " needs a value");
    if (answer == '?') {
      // optopt holds a short option's name, or for a long one 0 (unknown or
      // ambiguous) or its code (given a value it takes none).
      if (optopt > 0 && optopt < LongOptionBase) return Failure(std::string("unknown option '-") + char(optopt) + "'");
      if (optopt >= LongOptionBase) return Failure("option " + OptionName(optopt) + " takes no value");
      return Failure(LongOptionError(argv[optind - 1]));
    }
    const TOption* option = OptionFor(answer);
    if (const auto error = option->Take(optarg != nullptr ? optarg : "", draft)) return Failure(*error);
  }

  TCommandLine& options = draft.Options;
  if (options.ShowHelp || options.ShowVersion || !options.WordsOf.empty()) return {true, {}, options};
  const int operands = argc - optind;
  if (operands == 0 || argv[optind][0] == '\0') return Failure("no input file given");
  if (operands > 1) return Failure("more than one input file given");
  options.InputPath = argv[optind];
  if (options.Load.Quotes == TQuoteMode::On && options.Load.SplitChar == QuoteChar) {
    return Failure("quotes cannot be read when the separator is the quote character");
  }
  // A check writes nothing, so an output named beside it is a mistake, not a place to write.
  if (options.CheckOnly && !options.OutputPath.empty()) {
    return Failure("options -c (--check) and -o (--output) cannot be used together: -c writes nothing");
  }
  // A pipeline's input goes back out along the pipeline.
  if (options.InputPath == "-" && options.OutputPath.empty()) options.OutputPath = "-";
  if (options.Keys.empty() && !options.Unique) options.Keys.emplace_back();
  return {true, {}, options};
}

}  // namespace lorvane
