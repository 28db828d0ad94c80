#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "collation/CollationName.h"

namespace lorvane {

const char* const UsageText =
    "Usage: lorvane-sort [-t SEP] [-k COL[:asc|:desc][:text|:num|:natural]]...\n"
    "                    [--header] [--quotes=auto|on|off] [--collation=LOCALE]\n"
    "                    [-e NAME] [-o OUT]\n"
    "                    [-S SIZE] [-T DIR] FILE\n"
    "Sort the lines of a delimited text file stably by one or more columns,\n"
    "in the collation order of the locale (LC_ALL, LC_COLLATE, LANG), and\n"
    "write them in the file's own format.\n"
    "\n"
    "  -t SEP        field separator: none, tab, space, or one single-byte\n"
    "                character (default ;); auto: ; unless the file is then\n"
    "                one column and comma, tab, ; or | cuts each of its\n"
    "                first rows into the same number (two or more) of fields\n"
    "  -k COL[:DIR][:KIND]\n"
    "                sort key: column COL counted from 1, DIR asc (default)\n"
    "                or desc, KIND what the fields are compared as: text\n"
    "                (default, the locale's collation), num (the number a\n"
    "                field starts with, such as -0.25; fields without one\n"
    "                first) or natural (text with runs of digits compared\n"
    "                by value: file9 before file10); repeat for more keys,\n"
    "                the first most significant (default 1:asc:text)\n"
    "      --header  keep the first row (the first non-blank line) first and\n"
    "                sort the rows after it\n"
    "      --quotes=MODE\n"
    "                whether a field that starts with a double quote runs to\n"
    "                its closing quote, as in CSV (\"\" inside is one quote;\n"
    "                separators and line breaks inside are text): auto\n"
    "                (default) when the file has quoted fields and all are\n"
    "                well formed, else line by line with a warning; on, a\n"
    "                malformed one is an error; off, quotes are ordinary.\n"
    "                Keys compare the text inside the quotes; rows are\n"
    "                written with their fields' bytes as they stood\n"
    "      --collation=LOCALE\n"
    "                compare texts in the collation of LOCALE instead of\n"
    "                the locale's: a BCP 47 tag (zh-u-co-stroke for Chinese\n"
    "                stroke order, zh-u-co-unihan radical, zh-u-co-zhuyin,\n"
    "                zh-u-co-pinyin, de-u-co-phonebk, sv) or an ICU name\n"
    "                (zh@collation=stroke); root is the neutral order\n"
    "  -e, --encoding NAME\n"
    "                the file's encoding (GB18030, UTF-16LE, Shift_JIS...);\n"
    "                auto (default): a byte-order mark, else the locale's\n"
    "                character set when the whole file is valid in it,\n"
    "                else detected. The output keeps the file's encoding\n"
    "  -o OUT        where to write (default: FILE with _sort before its\n"
    "                extension); - writes to standard output\n"
    "  -S, --buffer-size=SIZE\n"
    "                use about SIZE bytes of memory, with K, M or G for\n"
    "                KiB, MiB or GiB (default: half of the machine's, less\n"
    "                under a cgroup memory limit or ulimit -v or -d);\n"
    "                a file that needs more is sorted in pieces through\n"
    "                temporary files, to the same result\n"
    "  -T, --temporary-directory=DIR\n"
    "                where those temporary files go (default: $TMPDIR,\n"
    "                else /tmp); they never outlive the program\n"
    "  FILE          the file to sort: a regular file or a pipe, read to its\n"
    "                end; - reads standard input and, without -o, writes to\n"
    "                standard output\n"
    "  -h, --help    show this help and exit\n"
    "      --progress\n"
    "                show each phase (read, split, each key's column\n"
    "                ranked, the rows sorted, write; through temporary\n"
    "                runs: read, sort into runs, write)\n"
    "                and how far it got on standard error: one line,\n"
    "                redrawn, on a terminal; else a line as each begins\n"
    "      --timings\n"
    "                print the encoding and how it was decided, the\n"
    "                separator, whether quotes were read, and the time of\n"
    "                each phase (read, decode, split, each key's column\n"
    "                ranked, the rows sorted, write;\n"
    "                through temporary runs also the runs written and\n"
    "                merged) to standard error\n"
    "      --version\n"
    "                show the version and exit\n"
    "\n"
    "Exit status: 0 written, 1 input unreadable or output not written,\n"
    "2 usage error.\n";

namespace {

std::optional<char> ParseSeparator(std::string_view text) {
  if (text == "none") return NoSeparator;
  if (text == "tab") return TabSeparator;
  if (text == "space") return BlankSeparator;
  if (text.size() == 1 && text[0] != '\0') return text[0];
  return std::nullopt;
}

struct TParsedKey {
  std::optional<TSortKey> Key;
  std::string Error;  // names the bad part, when there is no key
};

constexpr const char* KeyGrammar = "use COL[:asc|:desc][:text|:num|:natural] with COL counted from 1";

std::optional<bool> ParseDirection(std::string_view word) {
  if (word == "asc") return true;
  if (word == "desc") return false;
  return std::nullopt;
}

std::optional<TKeyKind> ParseKind(std::string_view word) {
  if (word == "text") return TKeyKind::Text;
  if (word == "num") return TKeyKind::Number;
  if (word == "natural") return TKeyKind::Natural;
  return std::nullopt;
}

// COL, then at most a direction, then at most a kind, joined by colons.
TParsedKey ParseKey(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  const auto bad = [](std::string_view part, const char* why) {
    return TParsedKey{std::nullopt, "'" + std::string(part) + "' " + why + "; " + KeyGrammar};
  };

  TSortKey key;
  const std::string_view columnText = parts.front();
  std::int32_t column = 0;
  const auto [end, error] = std::from_chars(columnText.data(), columnText.data() + columnText.size(), column);
  if (columnText.empty() || error != std::errc() || end != columnText.data() + columnText.size() || column < 1) {
    return bad(columnText, "is not a column number");
  }
  key.Column = column - 1;

  std::size_t next = 1;
  if (next < parts.size()) {
    if (const auto ascending = ParseDirection(parts[next])) {
      key.Ascending = *ascending;
      ++next;
    }
  }
  if (next < parts.size()) {
    if (const auto kind = ParseKind(parts[next])) {
      key.Kind = *kind;
      ++next;
    }
  }
  if (next < parts.size()) {
    const std::string_view part = parts[next];
    const bool known = ParseDirection(part) || ParseKind(part);
    return bad(part, known ? "is out of place" : "is not one of asc, desc, text, num, natural");
  }
  return {key, {}};
}

// Whether the column of a key that did not parse is a number, just one too
// large to be a column.
bool ColumnOutOfRange(std::string_view key) {
  const std::string_view column = key.substr(0, key.find(':'));
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(column.data(), column.data() + column.size(), number);
  return error == std::errc::result_out_of_range && end == column.data() + column.size();
}

TParsedCommandLine Failure(std::string message) { return {false, std::move(message), {}}; }

// Takes the value of -e or --encoding; gives the error, if any. An empty
// name is a slip (an unset variable), not a request for detection.
std::optional<std::string> TakeEncoding(const std::string& value, TCommandLine& options) {
  if (value.empty()) return "the encoding is empty: use auto or an encoding's name";
  options.Encoding = value;
  return std::nullopt;
}

// The error for an option given twice with different values: which one
// was meant cannot be told.
std::string Conflict(char option, const std::string& first, const std::string& second) {
  return std::string("-") + option + " given twice with different values, '" + first + "' and '" + second + "'";
}

// A size in bytes, with an optional K, M or G for 1024, 1024² or 1024³.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    const char suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const std::string_view suffixes = "KMG";
    if (const auto power = suffixes.find(suffix); power != std::string_view::npos) {
      unit = std::uint64_t{1} << (10 * (power + 1));
      text.remove_suffix(1);
    }
  }
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  std::uint64_t bytes = 0;
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count == 0 ||
      __builtin_mul_overflow(count, unit, &bytes)) {
    return std::nullopt;
  }
  return bytes;
}

// The long options that take a value, and the short option each stands for
// (C for --collation, which has none).
struct TLongOption {
  std::string_view Name;
  char Short;
};
constexpr TLongOption LongOptions[] = {{"--buffer-size", 'S'}, {"--temporary-directory", 'T'}, {"--collation", 'C'}};

// The long option `argument` names, as --name=VALUE or --name, if any.
const TLongOption* FindLongOption(std::string_view argument) {
  for (const TLongOption& option : LongOptions) {
    if (argument.starts_with(option.Name) &&
        (argument.size() == option.Name.size() || argument[option.Name.size()] == '=')) {
      return &option;
    }
  }
  return nullptr;
}

// Takes the value of -S, -T or --collation (C); gives the error, if any.
std::optional<std::string> TakeValueOption(char option, const std::string& value, TCommandLine& options) {
  if (option == 'C') {
    TCollationName collation = ResolveCollationName(value);
    if (!collation.Ok()) return collation.Error;
    options.CollationLocale = std::move(collation.IcuLocale);
  } else if (option == 'S') {
    const auto bytes = ParseSize(value);
    if (!bytes) return "bad buffer size '" + value + "': use a number of bytes, or of K, M or G";
    options.MemoryBytes = *bytes;
  } else {
    if (value.empty()) return "the temporary directory is empty";
    options.TemporaryFolder = value;
  }
  return std::nullopt;
}

}  // namespace

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TCommandLine options;
  std::vector<std::string> operands;
  std::optional<std::string> separatorGiven;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      options.ShowHelp = true;
    } else if (argument == "--version") {
      options.ShowVersion = true;
    } else if (argument == "--header") {
      options.HasHeader = true;
    } else if (argument == "--timings") {
      options.ShowTimings = true;
    } else if (argument == "--progress") {
      options.ShowProgress = true;
    } else if (argument.starts_with("--quotes=") || argument == "--quotes") {
      std::string value;
      if (argument.size() > std::string_view("--quotes").size()) {
        value = argument.substr(std::string_view("--quotes=").size());
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Failure("option --quotes needs a value");
      }
      const std::optional<TQuoteMode> quotes = ParseQuoteMode(value);
      if (!quotes) return Failure("bad quote mode '" + value + "': use auto, on or off");
      options.Quotes = *quotes;
    } else if (argument.starts_with("--encoding=")) {
      if (const auto error = TakeEncoding(argument.substr(std::string_view("--encoding=").size()), options))
        return Failure(*error);
    } else if (argument == "--encoding") {
      if (i + 1 >= arguments.size()) return Failure("option --encoding needs a value");
      if (const auto error = TakeEncoding(arguments[++i], options)) return Failure(*error);
    } else if (const TLongOption* longOption = FindLongOption(argument)) {
      std::string value;
      if (argument.size() > longOption->Name.size()) {
        value = argument.substr(longOption->Name.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Failure("option " + argument + " needs a value");
      }
      if (const auto error = TakeValueOption(longOption->Short, value, options)) return Failure(*error);
    } else if (argument.size() >= 2 && std::string_view("tkoeST").find(argument[1]) != std::string_view::npos &&
               !argument.starts_with("--")) {
      const char option = argument[1];
      std::string value;
      if (argument.size() > 2) {
        value = argument.substr(2);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Failure(std::string("option -") + option + " needs a value");
      }
      if (option == 't' && value == "auto") {
        options.GuessSeparator = true;
        options.SplitChar = DefaultSeparator;
      } else if (option == 't') {
        options.GuessSeparator = false;
        const auto separator = ParseSeparator(value);
        if (!separator)
          return Failure("bad separator '" + value + "': use none, tab, space or one single-byte character");
        if (separatorGiven && *separator != options.SplitChar) return Failure(Conflict('t', *separatorGiven, value));
        separatorGiven = value;
        options.SplitChar = *separator;
      } else if (option == 'e') {
        if (const auto error = TakeEncoding(value, options)) return Failure(*error);
      } else if (option == 'k') {
        const TParsedKey parsedKey = ParseKey(value);
        if (!parsedKey.Key && ColumnOutOfRange(value)) {
          return Failure("bad key '" + value + "': column out of range (1 to " +
                         std::to_string(std::numeric_limits<std::int32_t>::max()) + ")");
        }
        if (!parsedKey.Key) return Failure("bad key '" + value + "': " + parsedKey.Error);
        const auto& key = parsedKey.Key;
        const bool repeated = std::any_of(options.Keys.begin(), options.Keys.end(),
                                          [&key](const TSortKey& other) { return other.Column == key->Column; });
        if (repeated) return Failure("column " + std::to_string(key->Column + 1) + " is named in two keys");
        options.Keys.push_back(*key);
      } else if (option == 'o') {
        if (value.empty()) return Failure("the output path is empty");
        if (!options.OutputPath.empty() && value != options.OutputPath)
          return Failure(Conflict('o', options.OutputPath, value));
        options.OutputPath = value;
      } else if (const auto error = TakeValueOption(option, value, options)) {
        return Failure(*error);
      }
    } else {
      return Failure("unknown option '" + argument + "'");
    }
  }
  if (options.ShowHelp || options.ShowVersion) return {true, {}, options};
  if (operands.empty() || operands.front().empty()) return Failure("no input file given");
  if (operands.size() > 1) return Failure("more than one input file given");
  options.InputPath = operands.front();
  if (options.Quotes == TQuoteMode::On && options.SplitChar == QuoteChar) {
    return Failure("quotes cannot be read when the separator is the quote character");
  }
  // A pipeline's input goes back out along the pipeline.
  if (options.InputPath == "-" && options.OutputPath.empty()) options.OutputPath = "-";
  if (options.Keys.empty()) options.Keys.push_back(TSortKey{0, true});
  return {true, {}, options};
}

}  // namespace lorvane
