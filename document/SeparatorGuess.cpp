#include "document/SeparatorGuess.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "document/RecordScanner.h"
#include "document/Separator.h"
#include "document/TextLoader.h"
#include "encoding/EncodingNames.h"

namespace lorvane {

namespace {

// Rows looked at: enough to tell a table from prose with a comma or two.
constexpr std::int64_t RowsLooked = 10;

// Calls onRow(fieldCount) for each of the first rows of `text` that an LF
// ends, until it returns false. Returns false where a quoted field is
// malformed, as the loader would then read the text line by line.
template <typename TOnRow>
bool ForFirstRows(std::string_view text, char splitChar, bool quotes, TOnRow&& onRow) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  if (quotes) {
    TRecordScanner scanner(splitChar, true);
    scanner.Scan(begin, end, 0, [&](const char*, bool blank, std::int64_t fields) { return blank || onRow(fields); });
    return !scanner.Fault.Found();
  }
  for (const char* line = begin;;) {
    const char* lf = std::find(line, end, '\n');
    if (lf == end) return true;
    const bool blank = std::all_of(line, lf, [](char c) { return c == '\0' || c == '\r'; });
    if (!blank && !onRow(1 + std::count(line, lf, splitChar))) return true;
    line = lf + 1;
  }
}

}  // namespace

std::optional<char> GuessSeparator(std::string_view text, bool whole, char current, TQuoteMode quotes,
                                   std::string_view textCodePage) {
  const bool barIsText = textCodePage == Utf8Name;
  // The last row of a whole text ends with it.
  std::string ended;
  if (whole && !text.empty() && text.back() != '\n') {
    ended.reserve(text.size() + 1);
    ended.append(text).push_back('\n');
    text = ended;
  }
  const auto firstRowFields = [&](char splitChar) {
    std::int64_t fields = 1;
    const auto onRow = [&](std::int64_t count) {
      fields = count;
      return false;
    };
    if (!ForFirstRows(text, splitChar, CanReadQuotes(quotes, splitChar), onRow)) {
      ForFirstRows(text, splitChar, false, onRow);
    }
    return fields;
  };
  if (current != '\0' && firstRowFields(current) != 1) return std::nullopt;
  for (const char candidate : GuessedSeparators) {
    if (candidate == current || (candidate == '|' && !barIsText)) continue;
    std::int64_t fields = 0;
    std::int64_t rows = 0;
    bool same = true;
    const bool quoted = CanReadQuotes(quotes, candidate);
    const auto onRow = [&](std::int64_t count) {
      if (rows == 0) fields = count;
      same = same && count == fields;
      return same && ++rows < RowsLooked;
    };
    if (!ForFirstRows(text, candidate, quoted, onRow)) {
      fields = rows = 0;
      same = true;
      ForFirstRows(text, candidate, false, onRow);
    }
    if (same && rows > 0 && fields >= 2) return candidate;
  }
  return std::nullopt;
}

std::optional<char> PlainSeparator(std::string_view start, bool whole, char chosen, TQuoteMode quotes) {
  if (chosen == NoSeparator || start.find(chosen) != std::string_view::npos) return std::nullopt;
  // The bytes before any decoding: in the encodings that keep ASCII's bytes
  // no other character holds those of a comma or a Tab; elsewhere (UTF-16)
  // the rows seldom cut evenly, and the separator is offered after the load.
  const std::optional<char> guess = GuessSeparator(start, whole, chosen, quotes, "");
  if (guess == ',' || guess == '\t') return guess;
  return std::nullopt;
}

}  // namespace lorvane
