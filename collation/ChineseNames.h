#pragma once

#include <string>
#include <string_view>

namespace lorvane {

// How an order reads the surname of a Chinese name.
enum class TNameOrder {
  // By sound (the pinyin order): a surname takes the reading it has as a
  // surname, 曾 zēng and not céng.
  Pinyin,
  // By shape (the stroke orders): a one-character given name counts as if a
  // blank stood before it, so 高富 comes before 高大富.
  Strokes,
};

// The text that orders `name` (UTF-8) as a personal name in `order`, in
// `keyed`: its surname (a compound one such as 欧阳 when more follows it,
// else the first character; in the pinyin order, a polyphonic one replaced
// by characters read only the surname's way), U+FFFE, then the given name.
// U+FFFE weighs less than any character, so the surname is compared first
// and a shorter one orders first. Where characters stood in for the
// surname, U+FFFE and the surname itself end the text, so that 曾X and the
// stand-in's own 增X are never equal.
//
// Returns false, leaving `keyed` alone, where `name` is not a Chinese name:
// it does not start with a Han character, it is one character alone, or it
// holds U+FFFE itself (which would make two names alike).
bool RewriteChineseName(std::string_view name, TNameOrder order, std::string& keyed);

}  // namespace lorvane
