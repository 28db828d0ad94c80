/*
 * Breaks text into lines by terminal columns rather than bytes. WrapHelp cuts its text at spaces
 * and leaves the filling of lines to WrapWords, which measures each word with Columns.
 */
#include "cli/HelpWrap.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <vector>

namespace lorvane {

namespace {

// How many terminal columns `word` takes.
std::size_t Columns(std::string_view word) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(word);
  std::size_t columns = 0;
  // Steps by code point, so a surrogate pair counts as one character.
  for (std::int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
    const auto width = u_getIntPropertyValue(text.char32At(at), UCHAR_EAST_ASIAN_WIDTH);
    columns += width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
  }
  return columns;
}

}  // namespace

std::string WrapHelp(std::string_view text, std::size_t columns) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    // A space at the front means a run of spaces, which yields no empty word.
    if (space != 0) words.emplace_back(text.substr(0, space));
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  return WrapWords(words, columns);
}

std::string WrapWords(std::span<const std::string> words, std::size_t columns) {
  std::string wrapped;
  std::size_t lineColumns = 0;
  for (const std::string& word : words) {
    const std::size_t wordColumns = Columns(word);
    // The 1 is the joining space: with 10 columns, words of 4 and 5 share a line.
    if (lineColumns > 0 && lineColumns + 1 + wordColumns > columns) {
      wrapped += '\n';
      lineColumns = 0;
    }
    if (lineColumns > 0) {
      wrapped += ' ';
      ++lineColumns;
    }
    wrapped += word;
    lineColumns += wordColumns;
  }
  // Empty input stays empty, without a line break.
  if (!wrapped.empty()) wrapped += '\n';
  return wrapped;
}

}  // namespace lorvane
