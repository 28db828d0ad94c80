#pragma once

namespace lorvane {

// The Chinese orders offered by name wherever orders are offered (the
// window's list of sort orders, lorvane-sort's completion), each as the
// BCP 47 tag that ResolveCollationName takes, pinyin first.
inline constexpr const char* ChineseOrderTags[] = {
    "zh-u-co-pinyin",          // by reading, words as words
    "zh-u-co-pinyin-x-chars",  // by reading, each character as ICU reads it
    "zh-u-co-stroke",          // by strokes, as ICU has it
    "zh-u-co-gbstroke",        // by strokes, the national standard's order
    "zh-u-co-unihan",          // by radical
    "zh-u-co-zhuyin",          // by zhuyin
};

}  // namespace lorvane
