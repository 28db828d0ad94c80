#pragma once

#include <string>

namespace lorvane {

// Rewrites, in `text`, every run of Chinese numerals (〇零一二两三四五六七八九
// with 十百千万亿) as the ASCII digits of its value, so that a collator that
// compares digits by value orders 第九章 < 第十章 < 第十二章 < 第一百章.
// A run of digits alone is read digit by digit (二〇二四 is 2024); one with
// units by the usual grammar (十 10, 二十一 21, 一百零五 105, 两千 2000,
// 三万五千 35000), a digit ending the run right after a unit being the next
// unit down, as spoken (一百一 110, 两万五 25000, 一千二 1200; 一百零一 101).
// A run starts with a digit or 十; a run whose value needs more than 18
// digits stays as it is. Digits beside a run stay a number of their own
// (第十2章 is 10 and 2). Returns whether anything changed.
bool RewriteChineseNumerals(std::u16string& text);

// Whether `c` is one of the numerals RewriteChineseNumerals reads.
bool IsChineseNumeral(char32_t c);

}  // namespace lorvane
