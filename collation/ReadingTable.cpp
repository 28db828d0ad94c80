/*
 * Parses a compiled-in text table, one tab-separated entry a line, into a map of keys and the
 * smaller lookups that LongestAt asks before it hashes a candidate: the longest entry by first
 * character, the first two characters of words, and the single characters. Texts and keys are held
 * as views into the source, which must outlive the table. The two shared tables are built on first
 * use.
 */
#include "collation/ReadingTable.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <limits>

namespace lorvane {

extern const char PinyinWordsTable[];
extern const char SurnamesTable[];

namespace {

constexpr std::size_t PlaneSize = 0x10000;
// The line that names the ICU version the table was made against.
constexpr std::string_view VersionLine = "icu\t";

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    char32_t c = 0;
    at = NextCodePoint(text, at, c);
  }
  return count;
}

}  // namespace

std::size_t NextCodePoint(std::string_view text, std::size_t at, char32_t& c) {
  auto next = static_cast<std::int32_t>(at);
  UChar32 read = 0;
  // U8_NEXT reads a byte before it checks the end, so `at` must lie below the text's size.
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), next,
          static_cast<std::int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max())),
          read);
  c = read < 0 ? U'\uFFFD' : static_cast<char32_t>(read);
  return static_cast<std::size_t>(next);
}

TReadingTable::TReadingTable(std::string_view source) : FLongestInPlane(PlaneSize, 0) {
  for (std::size_t start = 0; start < source.size();) {
    const std::size_t end = std::min(source.find('\n', start), source.size());
    const std::string_view line = source.substr(start, end - start);
    start = end + 1;
    const std::size_t tab = line.find('\t');
    if (line.empty() || line.front() == '#' || tab == std::string_view::npos) continue;
    if (line.starts_with(VersionLine)) {
      FIcuVersion = line.substr(VersionLine.size());
      continue;
    }
    const std::string_view text = line.substr(0, tab);
    // Where two lines have the same text, emplace keeps the key of the first.
    FKeys.emplace(text, line.substr(tab + 1));
    char32_t first = 0;
    const std::size_t second = NextCodePoint(text, 0, first);
    // Capped at 255 to fit the byte; LongestAt sizes its array of character ends by the same
    // limit.
    const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(CharacterCount(text), UINT8_MAX));
    if (count == 1) {
      FCharacters.insert(first);
    } else {
      char32_t next = 0;
      NextCodePoint(text, second, next);
      // The first character takes the high 32 bits and the second the low ones, as StartsWord
      // packs them: 长沙 (U+957F, U+6C99) becomes 0x0000957F00006C99.
      FWordStarts.insert(std::uint64_t{first} << 32 | next);
    }
    std::uint8_t& longest = first < PlaneSize ? FLongestInPlane[first] : FLongestBeyond[first];
    longest = std::max(longest, count);
  }
}

const TReadingTable& TReadingTable::PinyinWords() {
  static const TReadingTable table(PinyinWordsTable);
  return table;
}

const TReadingTable& TReadingTable::Surnames() {
  static const TReadingTable table(SurnamesTable);
  return table;
}

std::uint8_t TReadingTable::Longest(char32_t c) const {
  if (c < PlaneSize) return FLongestInPlane[c];
  const auto found = FLongestBeyond.find(c);
  return found == FLongestBeyond.end() ? 0 : found->second;
}

const std::string_view* TReadingTable::KeyOf(std::string_view text) const {
  const auto found = FKeys.find(text);
  return found == FKeys.end() ? nullptr : &found->second;
}

}  // namespace lorvane
