#pragma once

#include <string>
#include <string_view>

struct UCollator;

namespace lorvane {

// Whether `collator` orders Han characters by their pinyin: 阿 ā < 八 bā < 一 yī,
// where the stroke orders and the root order put 一 first.
bool OrdersByPinyin(const UCollator& collator);

// Rewrites UTF-8 `text` into `keyed` as the pinyin order reads it as words:
// each word of the reading table (see TReadingTable::PinyinWords), found by
// the longest match from the left, and each character outside them, becomes
// its key text, so that 长沙 reads cháng and 厦门 xià. Chinese numerals stay
// as they stand and part words where `keepNumerals` says so, to be read as
// numbers. Returns false, leaving `keyed` alone, where every character reads
// as ICU reads it.
bool ReadAsWords(std::string_view text, bool keepNumerals, std::string& keyed);

}  // namespace lorvane
