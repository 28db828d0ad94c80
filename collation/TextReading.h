#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collation/ChineseNames.h"

namespace lorvane {

// How a collator reads a field's text before it keys it: the one place
// where a text is rewritten for its order, which the kinds choose through
// their collators (see KindCollator) and which the cheap keys ask whether
// they serve (KeepsAscii here; the table of characters keys the text read).
struct TTextReading {
  // The pinyin order's readings of words (see ReadAsWords).
  bool Words = false;
  // Chinese numerals stay as they stand, to be read as numbers.
  bool KeepNumerals = false;
  // The field holds personal names (see RewriteChineseName).
  std::optional<TNameRule> Names;

  // Whether any text may be rewritten at all.
  bool Rewrites() const { return Words || Names; }
  // Whether every text of ASCII alone orders as it stands, so that keys
  // made of its bytes (TAsciiPrimaries) serve: the readings of words and of
  // names rewrite only texts that hold Han characters. A reading that
  // rewrites others says no here.
  bool KeepsAscii() const { return true; }
};

// The UTF-8 text that orders UTF-8 `text` as `reading` reads it, in `keyed`;
// false, leaving `keyed` alone, where `text` orders as it stands. A text
// read otherwise is followed by U+FFFE and itself, so that two texts never
// become one (长沙 and 常沙 are both read cháng shā, and stay two).
bool ReadForKey(std::string_view text, const TTextReading& reading, std::string& keyed);

}  // namespace lorvane
