#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lorvane {

// A table of texts (words, characters, surnames) and the text each is keyed
// as in the pinyin order, made by scripts/make-reading-table against one
// version of ICU: a key text has a character read as ICU reads it where the
// word reads it so, else a stand-in from ICU's group of the word's reading.
class TReadingTable {
 public:
  // Words and characters that a reader reads otherwise than ICU does: 长
  // cháng, 长沙 cháng shā, 行业 háng yè.
  static const TReadingTable& PinyinWords();
  // Surnames: every compound one, and those read otherwise as surnames
  // (曾 zēng, 單 shàn), Traditional forms too.
  static const TReadingTable& Surnames();

  // The longest text of the table that `text` holds from byte `at` on,
  // none of whose characters `breaks` says no to: its length in bytes and
  // its key text; length 0 where none is.
  struct TMatch {
    std::size_t Length = 0;
    std::string_view Key;
  };
  template <typename TBreaks>
  TMatch LongestAt(std::string_view text, std::size_t at, const TBreaks& breaks) const;

  // The key text of exactly `text`, or nothing.
  const std::string_view* KeyOf(std::string_view text) const;

  // The ICU version ("72.1") the table was made against.
  std::string_view IcuVersion() const { return FIcuVersion; }
  std::size_t Size() const { return FKeys.size(); }

  explicit TReadingTable(std::string_view source);

 private:
  // The most characters of a text in the table that starts with `c`; 0 where none does.
  std::uint8_t Longest(char32_t c) const;
  // Whether a text of two or more characters in the table starts with `first` and `second`.
  bool StartsWord(char32_t first, char32_t second) const {
    return FWordStarts.contains(std::uint64_t{first} << 32 | second);
  }
  // Whether `c` alone is in the table.
  bool IsEntry(char32_t c) const { return FCharacters.contains(c); }

  std::unordered_map<std::string_view, std::string_view> FKeys;
  std::vector<std::uint8_t> FLongestInPlane;  // by code point of the first plane
  std::unordered_map<char32_t, std::uint8_t> FLongestBeyond;
  std::unordered_set<std::uint64_t> FWordStarts;
  std::unordered_set<char32_t> FCharacters;
  std::string_view FIcuVersion;
};

// Reads the character at byte `at` of UTF-8 `text` into `c` and returns the
// byte after it; a byte that starts no well-formed character is read as
// U+FFFD, one byte long.
std::size_t NextCodePoint(std::string_view text, std::size_t at, char32_t& c);

template <typename TBreaks>
TReadingTable::TMatch TReadingTable::LongestAt(std::string_view text, std::size_t at, const TBreaks& breaks) const {
  char32_t first = 0;
  std::size_t end = NextCodePoint(text, at, first);
  const std::uint8_t longest = breaks(first) ? 0 : Longest(first);
  if (longest == 0) return {};
  // Where each of the next `longest` characters ends; most texts hold no
  // word that starts with the first two, and are looked up no further.
  std::size_t ends[UINT8_MAX + 1];
  std::size_t count = 0;
  ends[count++] = end;
  char32_t c = 0;
  if (longest > 1 && end < text.size()) {
    const std::size_t second = NextCodePoint(text, end, c);
    if (!breaks(c) && StartsWord(first, c)) {
      end = ends[count++] = second;
      while (count < longest && end < text.size()) {
        end = NextCodePoint(text, end, c);
        if (breaks(c)) break;
        ends[count++] = end;
      }
    }
  }
  for (; count > 0; --count) {
    if (count == 1 && !IsEntry(first)) break;
    const std::string_view candidate = text.substr(at, ends[count - 1] - at);
    if (const std::string_view* key = KeyOf(candidate)) return {candidate.size(), *key};
  }
  return {};
}

}  // namespace lorvane
