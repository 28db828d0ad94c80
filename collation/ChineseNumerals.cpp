#include "collation/ChineseNumerals.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <optional>

namespace lorvane {

namespace {

// Values past this are left as text: their digits would no longer fit.
constexpr std::uint64_t LargestValue = 999'999'999'999'999'999;

constexpr std::uint64_t Ten = 10;
constexpr std::uint64_t TenThousand = 10'000;
constexpr std::uint64_t HundredMillion = 100'000'000;

// Put between a run's digits and digits beside it in the text, so that the
// collator reads two numbers (第十2章 is 10 and 2, not 102): ignorable, and
// no digit.
constexpr char16_t NumberBreak = u'\u0001';

// The digit a character stands for, or nothing.
std::optional<std::uint64_t> DigitOf(char16_t c) {
  switch (c) {
    case u'〇':
    case u'零': return 0;
    case u'一': return 1;
    case u'二':
    case u'两': return 2;
    case u'三': return 3;
    case u'四': return 4;
    case u'五': return 5;
    case u'六': return 6;
    case u'七': return 7;
    case u'八': return 8;
    case u'九': return 9;
    default: return std::nullopt;
  }
}

// The unit a character stands for, or nothing.
std::optional<std::uint64_t> UnitOf(char16_t c) {
  switch (c) {
    case u'十': return Ten;
    case u'百': return 100;
    case u'千': return 1000;
    case u'万': return TenThousand;
    case u'亿': return HundredMillion;
    default: return std::nullopt;
  }
}

bool IsNumeral(char16_t c) { return DigitOf(c) || UnitOf(c); }

// The value of the run [begin, end), or nothing when it overflows.
std::optional<std::uint64_t> RunValue(const std::u16string& text, std::size_t begin, std::size_t end) {
  bool hasUnit = false;
  for (std::size_t i = begin; i < end; ++i) hasUnit = hasUnit || UnitOf(text[i]);
  std::uint64_t total = 0;
  if (!hasUnit) {
    for (std::size_t i = begin; i < end; ++i) {
      if (total > LargestValue / Ten) return std::nullopt;
      total = total * Ten + *DigitOf(text[i]);
    }
    return total;
  }
  // total: the part of hundred millions and above; section: below that,
  // with its ten thousands; digit: the digit waiting for its unit.
  std::uint64_t section = 0;
  std::uint64_t digit = 0;
  bool digitSeen = false;
  // The unit right before the digit waiting, if any: a run that ends on a
  // digit there means the next unit down, as spoken (一百一 is 110, 两万五
  // 25000); after 零 it is ones (一百零一 is 101).
  std::uint64_t unitBefore = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (const auto d = DigitOf(text[i])) {
      unitBefore = digitSeen ? 0 : unitBefore;
      digit = *d;
      digitSeen = true;
      if (*d == 0) unitBefore = 0;
      continue;
    }
    const std::uint64_t unit = *UnitOf(text[i]);
    if (unit == HundredMillion) {
      total = (total + section + digit) * unit;
      section = 0;
    } else if (unit == TenThousand) {
      section = (section + digit) * unit;
    } else {
      // A unit without a digit before it counts once: 十二 is 12.
      section += (digitSeen ? digit : 1) * unit;
    }
    digit = 0;
    digitSeen = false;
    unitBefore = unit;
    if (total > LargestValue || section > LargestValue) return std::nullopt;
  }
  if (digitSeen && unitBefore != 0) digit *= unitBefore / Ten;
  total += section + digit;
  if (total > LargestValue) return std::nullopt;
  return total;
}

}  // namespace

bool RewriteChineseNumerals(std::u16string& text) {
  std::u16string rewritten;
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!DigitOf(text[i]) && text[i] != u'十') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsNumeral(text[end])) ++end;
    if (const auto value = RunValue(text, i, end)) {
      rewritten.append(text, copied, i - copied);
      if (i > 0 && u_isdigit(text[i - 1])) rewritten.push_back(NumberBreak);
      for (const char c : std::to_string(*value)) rewritten.push_back(static_cast<char16_t>(c));
      if (end < text.size() && u_isdigit(text[end])) rewritten.push_back(NumberBreak);
      copied = end;
      changed = true;
    }
    i = end;
  }
  if (!changed) return false;
  rewritten.append(text, copied);
  text = std::move(rewritten);
  return true;
}

bool IsChineseNumeral(char32_t c) { return c <= 0xFFFF && IsNumeral(static_cast<char16_t>(c)); }

}  // namespace lorvane
