/*
 * Tells a pinyin order from others by probing the collator with three characters, and rewrites
 * text through the reading table. The rewrite first scans without writing until the table matches,
 * then copies the untouched start and goes on from that match, so a text without one costs no
 * copy.
 */
#include "collation/PinyinWords.h"

#include <unicode/ucol.h>

#include "collation/ChineseNumerals.h"
#include "collation/ReadingTable.h"

namespace lorvane {

bool OrdersByPinyin(const UCollator& collator) {
  return ucol_strcoll(&collator, u"阿", 1, u"八", 1) == UCOL_LESS &&
         ucol_strcoll(&collator, u"八", 1, u"一", 1) == UCOL_LESS;
}

bool ReadAsWords(std::string_view text, bool keepNumerals, std::string& keyed) {
  const TReadingTable& words = TReadingTable::PinyinWords();
  const auto breaks = [keepNumerals](char32_t c) { return keepNumerals && IsChineseNumeral(c); };
  // Most texts hold no character of the table: they are passed over without a copy.
  std::size_t at = 0;
  TReadingTable::TMatch match;
  char32_t c = 0;
  for (; at < text.size(); at = NextCodePoint(text, at, c)) {
    match = words.LongestAt(text, at, breaks);
    if (match.Length > 0) break;
  }
  if (at >= text.size()) return false;

  keyed.assign(text.substr(0, at));
  bool changed = false;
  while (at < text.size()) {
    if (match.Length > 0) {
      // A match whose key equals the text it covers is no change, so it alone leaves the result
      // false.
      changed = changed || match.Key != text.substr(at, match.Length);
      keyed += match.Key;
      at += match.Length;
    } else {
      const std::size_t next = NextCodePoint(text, at, c);
      keyed += text.substr(at, next - at);
      at = next;
    }
    if (at < text.size()) match = words.LongestAt(text, at, breaks);
  }
  return changed;
}

}  // namespace lorvane
