#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collation/ChineseNames.h"

namespace lorvane {

// How a collator reads a field's text before it keys it: the one place
// where a text is rewritten for its order.
struct TTextReading {
  // The pinyin order's readings of words (see ReadAsWords).
  bool Words = false;
  // Chinese numerals stay as they stand, to be read as numbers.
  bool KeepNumerals = false;
  // The field holds personal names (see RewriteChineseName).
  std::optional<TNameRule> Names;

  // Whether any text may be rewritten at all.
  bool Rewrites() const { return Words || Names; }
};

// The UTF-8 text that orders UTF-8 `text` as `reading` reads it, in `keyed`;
// false, leaving `keyed` alone, where `text` orders as it stands. A text
// read otherwise is followed by U+FFFE and itself, so that two texts never
// become one (长沙 and 常沙 are both read cháng shā, and stay two).
bool ReadForKey(std::string_view text, const TTextReading& reading, std::string& keyed);

}  // namespace lorvane
