#pragma once

#include <memory>

struct UCollator;

namespace lorvane {

// The collation type of the national standard's stroke order, as
// "zh-u-co-gbstroke" names it.
inline constexpr const char* NationalStrokeType = "gbstroke";

// A new collator for the national standard's stroke order of Han
// characters: by number of strokes, then by the shapes of the strokes in
// writing order (横 < 竖 < 撇 < 点 < 折), then by code point. A character
// with a known count but no known strokes goes after those with both of its
// count; others, and other text, go as in ICU's stroke order. Opened once a
// process from the form the build made, or where this ICU cannot read that,
// from the rules, in some hundreds of milliseconds; each call after that
// copies it. Null where ICU cannot build it.
std::shared_ptr<UCollator> OpenNationalStrokeOrder();

// The order built from its rules, as OpenNationalStrokeOrder does where
// this ICU cannot read the form the build made: a new collator for the
// caller to close, or null where ICU cannot build it.
UCollator* OpenNationalStrokeOrderFromRules();

}  // namespace lorvane
