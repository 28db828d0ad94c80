#pragma once

#include <string>
#include <string_view>

namespace lorvane {

// How a field of personal names is read.
struct TNameRule {
  // The pinyin order: a surname takes the reading it has as a surname (曾
  // zēng, 单 shàn, 歐陽 ōuyáng), and the given name is read as words.
  bool BySound = false;
  // The given name read as the pinyin order reads words (see ReadAsWords).
  bool Words = false;
  // A one-character given name orders before longer ones of its surname,
  // as if a blank stood before it (单名在前): 高富 before 高大富.
  bool SingleFirst = false;
};

// The text that orders `name` (UTF-8) as a personal name, in `keyed`: its
// surname (a compound one such as 欧阳 when more follows it, else the first
// character), U+FFFE, then the given name. U+FFFE weighs less than any
// character, so the surname is compared first and a shorter one orders
// first. By sound, the surname's reading comes first, then U+FFFE and the
// surname as written, so that surnames of one reading (陈 and 谌) each keep
// their rows together. Blanks around the name are no part of it, and
// compatibility ideographs read as their canonical characters.
//
// Where the text so made could be another name's, U+FFFE and the name
// itself end it: two names are never made alike.
//
// Returns false, leaving `keyed` alone, where `name` is not a Chinese name:
// it does not start with a Han character, or it is one character alone.
bool RewriteChineseName(std::string_view name, const TNameRule& rule, std::string& keyed);

}  // namespace lorvane
