/*
 * Holds the one table that describes the command line's options: their names, their value, their
 * help, the function that takes them and the words their value may be. The parser, the usage line,
 * the help and the completion words are all drawn from it, so they cannot disagree. Each Take
 * function checks one value and either writes it to the draft and returns nothing, or returns the
 * error and leaves the draft as it was. The help of -k and -u is put together from the key kinds
 * when the program starts, before the table that points to it.
 */
#include "cli/OptionTable.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cli/HelpWrap.h"
#include "cli/OptionValues.h"
#include "collation/ChineseOrders.h"
#include "collation/CollationName.h"
#include "encoding/EncodingNames.h"
#include "sort/KeyKinds.h"

namespace lorvane {

namespace {

// The column where the help's descriptions start.
constexpr std::size_t HelpIndent = 16;

// The error for an option given twice with different values: which one was
// meant cannot be told.
std::string Conflict(char option, const std::string& first, const std::string& second) {
  return std::string("-") + option + " given twice with different values, '" + first + "' and '" + second + "'";
}

// Takes an option without a value that turns `Flag` on.
template <bool TCommandLine::*Flag>
std::optional<std::string> TakeFlag(const std::string&, TCommandLineDraft& draft) {
  // The member is a template argument, so each flag gets a plain function of its own that the
  // table can hold. Giving a flag twice changes nothing.
  draft.Options.*Flag = true;
  return std::nullopt;
}

// TakeFlag cannot serve here: HasHeaderRow lies in Load, not directly in TCommandLine.
std::optional<std::string> TakeHeader(const std::string&, TCommandLineDraft& draft) {
  draft.Options.Load.HasHeaderRow = true;
  return std::nullopt;
}

// Only two separators given outright can conflict. "auto" is not kept in SeparatorGiven, so beside
// an explicit separator the later of the two holds, which is why each branch sets both
// GuessSeparator and SplitChar.
std::optional<std::string> TakeSeparator(const std::string& value, TCommandLineDraft& draft) {
  TCommandLine& options = draft.Options;
  if (value == "auto") {
    options.Load.GuessSeparator = true;
    options.Load.SplitChar = DefaultSeparator;
    return std::nullopt;
  }
  const std::optional<char> separator = ParseSeparator(value);
  if (!separator) {
    // A line break is shown as an escape, since an error has to stay on one line.
    const std::string shown = value == "\n" ? "\\n" : value == "\r" ? "\\r" : value;
    return "bad separator '" + shown + "': use none, tab, space or one single-byte character other than a line break";
  }
  // The parsed characters are compared, not the words, so two spellings of the same separator are
  // no conflict. The error still shows both as they were typed.
  if (draft.SeparatorGiven && *separator != ParseSeparator(*draft.SeparatorGiven)) {
    return Conflict('t', *draft.SeparatorGiven, value);
  }
  draft.SeparatorGiven = value;
  options.Load.GuessSeparator = false;
  options.Load.SplitChar = *separator;
  return std::nullopt;
}

// The new key is tried in a copy of the list, behind the keys already taken, and joins the real
// list only when no column repeats. Keys are appended, so the order on the command line is their
// order of significance.
std::optional<std::string> TakeKey(const std::string& value, TCommandLineDraft& draft) {
  const TParsedKey parsed = ParseKey(value);
  if (!parsed.Key) return parsed.Error;
  std::vector<TSortKey>& keys = draft.Options.Keys;
  TKeyList slots(keys.begin(), keys.end());
  slots.emplace_back(parsed.Key);
  // Column counts from 0 and the user from 1: a repeated Column of 1 is reported as column 2.
  if (KeyRepeatingAColumn(slots)) return "column " + std::to_string(parsed.Key->Column + 1) + " is named in two keys";
  keys.push_back(*parsed.Key);
  return std::nullopt;
}

// A repeated --quotes is no error, unlike -t and -o with different values: the last one holds.
std::optional<std::string> TakeQuotes(const std::string& value, TCommandLineDraft& draft) {
  const std::optional<TQuoteMode> quotes = ParseQuoteMode(value);
  if (!quotes) return "bad quote mode '" + value + "': use auto, on or off";
  draft.Options.Load.Quotes = *quotes;
  return std::nullopt;
}

// The name is resolved while the arguments are parsed, so a bad collation is refused before the
// parse succeeds. What is kept is ICU's locale ID, not the name as typed.
std::optional<std::string> TakeCollation(const std::string& value, TCommandLineDraft& draft) {
  TCollationName collation = ResolveCollationName(value);
  if (!collation.Ok()) return collation.Error;
  draft.Options.CollationLocale = std::move(collation.IcuLocale);
  return std::nullopt;
}

// An empty name is a slip (an unset variable), not a request for detection.
std::optional<std::string> TakeEncoding(const std::string& value, TCommandLineDraft& draft) {
  // Only emptiness is checked here; a name that no converter knows passes this point.
  if (value.empty()) return "the encoding is empty: use auto or an encoding's name";
  draft.Options.Load.EncodingName = value;
  return std::nullopt;
}

// An empty OutputPath stands for "no -o given", so an empty value has to be refused or it would
// pass for the default name. Paths are compared as typed: "out" twice is accepted, "out" and
// "./out" conflict.
std::optional<std::string> TakeOutput(const std::string& value, TCommandLineDraft& draft) {
  std::string& output = draft.Options.OutputPath;
  if (value.empty()) return "the output path is empty";
  if (!output.empty() && value != output) return Conflict('o', output, value);
  output = value;
  return std::nullopt;
}

std::optional<std::string> TakeBufferSize(const std::string& value, TCommandLineDraft& draft) {
  const TParsedSize size = ParseSize(value);
  if (!size.Bytes) return size.Error;
  draft.Options.MemoryBytes = *size.Bytes;
  return std::nullopt;
}

std::optional<std::string> TakeTemporaryFolder(const std::string& value, TCommandLineDraft& draft) {
  // An empty folder is also how the options say that -T was not given, so it would quietly mean
  // the default place.
  if (value.empty()) return "the temporary directory is empty";
  draft.Options.TemporaryFolder = value;
  return std::nullopt;
}

// The value is an option with its dashes, "-k" or "--quotes", and must have a Words function: "-T"
// is refused. The name is stored as typed, and ValueWordsText looks it up again.
std::optional<std::string> TakeWordsOf(const std::string& value, TCommandLineDraft& draft) {
  const TOption* option = OptionNamed(value);
  if (option == nullptr || option->Words == nullptr) return "'" + value + "' is no option with words to offer";
  draft.Options.WordsOf = value;
  return std::nullopt;
}

std::vector<std::string> SeparatorValueWords() {
  // "auto" is added here because TakeSeparator handles it itself, before ParseSeparator sees the
  // value.
  std::vector<std::string> words = {"auto"};
  for (std::string& word : SeparatorWords()) words.push_back(std::move(word));
  return words;
}

// A key's words after its column: the directions, then the kinds.
std::vector<std::string> KeyWords() {
  std::vector<std::string> words = {DirectionWord(true), DirectionWord(false)};
  for (const TKeyKindRow& row : KeyKindRows()) words.emplace_back(row.Word);
  return words;
}

std::vector<std::string> QuoteWords() {
  std::vector<std::string> words;
  for (const TQuoteMode mode : QuoteModes) words.emplace_back(QuoteModeName(mode));
  return words;
}

// Collations worth offering; any other that ICU knows is taken too.
std::vector<std::string> CollationWords() {
  std::vector<std::string> words = {"root"};
  words.insert(words.end(), std::begin(ChineseOrderTags), std::end(ChineseOrderTags));
  words.emplace_back("de-u-co-phonebk");
  return words;
}

// Encodings worth offering; any other that ICU knows is taken too.
std::vector<std::string> EncodingWords() {
  return {"auto", Utf8Name,    "UTF-16LE", "UTF-16BE", "GB18030",     "GBK",
          "Big5", "Shift_JIS", "EUC-JP",   "EUC-KR",   "windows-1252"};
}

// -k's help, which names every key kind with what it compares.
std::string MakeKeyHelp() {
  // The kinds come from KeyKindRows and the defaults from a default TSortKey, so the text follows
  // a change to either. Three kinds are joined as "a (...), b (...) or c (...)".
  std::string kinds;
  const std::span<const TKeyKindRow> rows = KeyKindRows();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k > 0) kinds += k + 1 == rows.size() ? " or " : ", ";
    const bool byDefault = rows[k].Kind == TSortKey{}.Kind;
    kinds += std::string(rows[k].Word) + " (" + (byDefault ? "default, " : "") + rows[k].Help + ")";
  }
  return WrapHelp(std::string("sort key: column COL counted from 1, DIR ") + DirectionWord(true) + " (default) or " +
                  DirectionWord(false) + ", KIND what the fields are compared as: " + kinds +
                  "; repeat for more keys, the first most significant (default " + KeyText(TSortKey{}) + ")");
}

// The table keeps only a pointer to this string's characters, so the string must stay unchanged
// for the whole run. It must also stand above Options: within a file, such objects are initialised
// in the order of their definitions. The same holds for UniqueHelp.
const std::string KeyHelp = MakeKeyHelp();

// -u's help, which names the kinds whose equal fields are the same text,
// every collated one, and those whose equal fields are the same value, by
// the first kind of each other reading.
std::string MakeUniqueHelp() {
  // For kinds w, x, y and z, where w is collated, x and y share a second reading and z has a
  // third, texts becomes "w" and values "x, z". Skipping y sets `more`, which puts "..." after the
  // values.
  std::string texts;
  std::string values;
  std::vector<TFieldReading> named;
  bool more = false;
  for (const TKeyKindRow& row : KeyKindRows()) {
    if (row.Reading == TFieldReading::Collated) {
      texts += (texts.empty() ? "" : ", ") + std::string(row.Word);
    } else if (std::find(named.begin(), named.end(), row.Reading) != named.end()) {
      more = true;
    } else {
      values += (values.empty() ? "" : ", ") + std::string(row.Word);
      named.push_back(row.Reading);
    }
  }
  // WrapHelp sets the line breaks here, so where these literals are split does not matter; the
  // help texts written out in the table carry their own.
  return WrapHelp(
      "of rows equal on every key keep only the first in the file (without -k: of rows equal in every "
      "field); equal texts (" +
      texts +
      ") are the same text, canonically equivalent forms aside (with -f: also case and width), and "
      "numbers and dates the same value (" +
      values + (more ? "..." : "") + ")");
}

const std::string UniqueHelp = MakeUniqueHelp();

// The order of the entries is their order in the usage and the help, and an entry's index is part
// of the code getopt_long returns for its long name. Each help text that is shown must end with a
// line break, because OptionsHelp drops whatever follows the last one. An entry needs a short or a
// long name; a null value name means that the option takes no value.
const TOption Options[] = {
    {'t', "field-separator", "SEP",
     "field separator: none, tab, space, or one single-byte\n"
     "character but LF and CR (default ;); auto: ; unless\n"
     "the file is then one column and comma, tab, ; or |\n"
     "cuts each of its first rows into the same number (two\n"
     "or more) of fields\n",
     TakeSeparator, TListing::Usage, SeparatorValueWords},
    {'k', "key", "COL[:DIR][:KIND]", KeyHelp.c_str(), TakeKey, TListing::UsageRepeated, KeyWords},
    {'u', "unique", nullptr, UniqueHelp.c_str(), TakeFlag<&TCommandLine::Unique>},
    {'f', "ignore-case", nullptr,
     "compare texts without regard to case or to full- and\n"
     "half-width forms (as -u-ks-level2 in the collation)\n",
     TakeFlag<&TCommandLine::IgnoreCase>},
    {'c', "check", nullptr,
     "write nothing: exit 0 when the file is already in key\n"
     "order (with -u: and has no repeated rows), else 1,\n"
     "naming the first row out of order\n",
     TakeFlag<&TCommandLine::CheckOnly>},
    {'\0', "header", nullptr,
     "keep the first row (the first non-blank line) first and\n"
     "sort the rows after it\n",
     TakeHeader},
    {'\0', "quotes", "MODE",
     "whether a field that starts with a double quote runs to\n"
     "its closing quote, as in CSV (\"\" inside is one quote;\n"
     "separators and line breaks inside are text): auto\n"
     "(default) when the file has quoted fields and all are\n"
     "well formed, else line by line with a warning; on, a\n"
     "malformed one is an error; off, quotes are ordinary.\n"
     "Keys compare the text inside the quotes; rows are\n"
     "written with their fields' bytes as they stood\n",
     TakeQuotes, TListing::Usage, QuoteWords},
    {'\0', "collation", "LOCALE",
     "compare texts in the collation of LOCALE instead of\n"
     "the locale's: a BCP 47 tag (zh-u-co-stroke for Chinese\n"
     "stroke order, zh-u-co-unihan radical, zh-u-co-zhuyin,\n"
     "zh-u-co-pinyin, zh-u-co-gbstroke for the national\n"
     "standard's stroke order: 王 before 文, de-u-co-phonebk,\n"
     "sv) or an ICU name (zh@collation=stroke); root is the\n"
     "neutral order. Texts compare as ICU's collator compares\n"
     "them, except that the pinyin order (zh, zh_CN, zh_SG,\n"
     "zh-u-co-pinyin) reads words as words: 长沙 cháng, 厦门\n"
     "xià, 行业 háng; zh-u-co-pinyin-x-chars reads each\n"
     "character as ICU does\n",
     TakeCollation, TListing::Usage, CollationWords},
    {'e', "encoding", "NAME",
     "the file's encoding (GB18030, UTF-16LE, Shift_JIS...);\n"
     "auto (default): a byte-order mark, else the locale's\n"
     "character set when the whole file is valid in it,\n"
     "else detected. The output keeps the file's encoding\n",
     TakeEncoding, TListing::Usage, EncodingWords},
    {'o', "output", "OUT",
     "where to write (default: FILE with _sort before its\n"
     "extension); - writes to standard output\n",
     TakeOutput},
    {'S', "buffer-size", "SIZE",
     "use about SIZE bytes of memory, with K, M or G for\n"
     "KiB, MiB or GiB (default: half of the machine's, less\n"
     "under a cgroup memory limit or ulimit -v or -d);\n"
     "a file that needs more is sorted in pieces through\n"
     "temporary files, to the same result; a piece takes\n"
     "at least 1 MiB however small SIZE is\n",
     TakeBufferSize},
    {'T', "temporary-directory", "DIR",
     "where those temporary files go (default: $TMPDIR,\n"
     "else /tmp); they never outlive the program\n",
     TakeTemporaryFolder},
    {'\0', "progress", nullptr,
     "show each phase (read, split, each key's column\n"
     "ranked, the rows sorted, write; through temporary\n"
     "runs: read, sort into runs, write)\n"
     "and how far it got on standard error: one line,\n"
     "redrawn, on a terminal; else a line as each begins;\n"
     "with -u, then how many repeated rows were removed\n",
     TakeFlag<&TCommandLine::ShowProgress>},
    {'\0', "timings", nullptr,
     "print the encoding and how it was decided, the\n"
     "separator, whether quotes were read, and the time of\n"
     "each phase (read, decode, split, each key's column\n"
     "ranked, the rows sorted, write;\n"
     "through temporary runs also the runs written and\n"
     "merged), and with -u how many repeated rows were\n"
     "removed, to standard error\n",
     TakeFlag<&TCommandLine::ShowTimings>},
    {'h', "help", nullptr, "show this help and exit\n", TakeFlag<&TCommandLine::ShowHelp>, TListing::HelpOnly},
    {'\0', "version", nullptr, "show the version and exit\n", TakeFlag<&TCommandLine::ShowVersion>, TListing::HelpOnly},
    {'\0', "words-of", "OPTION", "", TakeWordsOf, TListing::Hidden},
};

// "-k, --key=COL[:DIR][:KIND]", "-t SEP" or "    --header": how the help
// names an option and its value.
std::string OptionNames(const TOption& option) {
  // Without a short name, four blanks stand where "-k, " would, so that the long names line up.
  std::string names = option.Short != '\0' ? std::string("-") + option.Short : "  ";
  if (option.Long != nullptr) names += std::string(option.Short != '\0' ? ", --" : "  --") + option.Long;
  if (option.Value != nullptr) names += std::string(option.Long != nullptr ? "=" : " ") + option.Value;
  return names;
}

}  // namespace

// The span refers to the static table itself, so pointers to its entries stay valid while the
// program runs.
std::span<const TOption> CommandLineOptions() { return Options; }

// Names must match in full, dashes included: "--quotes" is found, while "--quo" is not, although
// the parser accepts such a prefix.
const TOption* OptionNamed(std::string_view name) {
  for (const TOption& option : Options) {
    const bool isShort = option.Short != '\0' && name.size() == 2 && name[0] == '-' && name[1] == option.Short;
    const bool isLong = option.Long != nullptr && name.starts_with("--") && name.substr(2) == option.Long;
    if (isShort || isLong) return &option;
  }
  return nullptr;
}

// Each option is one item, spaces included, so that the wrapping never splits "[-t SEP]". The
// short name is preferred, and the value follows it after a space; a long name takes "=", as in
// "[--quotes=MODE]". The closing "]..." marks an option that may be repeated.
std::vector<std::string> OptionsUsage() {
  std::vector<std::string> usage;
  for (const TOption& option : Options) {
    if (option.Listing != TListing::Usage && option.Listing != TListing::UsageRepeated) continue;
    std::string item = option.Short != '\0' ? std::string("[-") + option.Short : std::string("[--") + option.Long;
    if (option.Value != nullptr) item += std::string(option.Short != '\0' ? " " : "=") + option.Value;
    item += option.Listing == TListing::UsageRepeated ? "]..." : "]";
    usage.push_back(std::move(item));
  }
  return usage;
}

std::string OptionsHelp() {
  std::string help;
  const std::string indent(HelpIndent, ' ');
  for (const TOption& option : Options) {
    // A hidden option is left out of the help but is still parsed.
    if (option.Listing == TListing::Hidden) continue;
    const std::string names = "  " + OptionNames(option);
    std::string_view lines = option.Help;
    // At least two blanks must separate the names from the description, so names of up to 14
    // characters share its first line. "  -u, --unique" has exactly 14 and gets two blanks; "  -f,
    // --ignore-case" has 19, so its description starts on the next line.
    if (names.size() + 2 <= HelpIndent) {
      help += names + std::string(HelpIndent - names.size(), ' ');
    } else {
      help += names + "\n" + indent;
    }
    // The description is copied line by line, and the indent is added only when another line
    // follows, so the next option starts at the left edge.
    for (std::size_t end = lines.find('\n'); end != std::string_view::npos; end = lines.find('\n')) {
      help += std::string(lines.substr(0, end + 1));
      lines.remove_prefix(end + 1);
      if (!lines.empty()) help += indent;
    }
  }
  return help;
}

}  // namespace lorvane
