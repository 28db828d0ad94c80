/*
 * Gives the text to order by: the name rewrite is tried first, the word readings only where it
 * returns false.
 */
#include "collation/TextReading.h"

#include "collation/PinyinWords.h"

namespace lorvane {

namespace {

// U+FFFE, the character with the lowest weight.
constexpr std::string_view Separator = "\xEF\xBF\xBE";

}  // namespace

bool ReadForKey(std::string_view text, const TTextReading& reading, std::string& keyed) {
  if (reading.Names && RewriteChineseName(text, *reading.Names, keyed)) return true;
  // A scratch text, since ReadAsWords can fill its output and still return false.
  thread_local std::string words;
  if (!reading.Words || !ReadAsWords(text, reading.KeepNumerals, words)) return false;
  keyed.assign(words);
  keyed += Separator;
  keyed += text;
  return true;
}

}  // namespace lorvane
