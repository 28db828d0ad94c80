#include "sort/NumberRanks.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "collation/CaseWidthFold.h"
#include "sort/FieldUtf8.h"
#include "sort/ValueRanks.h"

namespace lorvane {

namespace {

// How far 万 and 亿 move the decimal point.
constexpr std::size_t WanDigits = 4;
constexpr std::size_t YiDigits = 8;

constexpr std::string_view Wan = "万";
// Thousands separators: between groups of three whole digits.
constexpr std::string_view Comma = ",";
constexpr std::string_view FullWidthComma = "，";
constexpr std::size_t LargestLeadingGroup = 3;
constexpr std::size_t GroupDigits = 3;
constexpr std::string_view Yi = "亿";

// Key bytes: what kind of number a key stands for, first.
constexpr char KeyNone = 0;
constexpr char KeyNegative = 1;
constexpr char KeyZero = 2;
constexpr char KeyPositive = 3;
// After a negative number's flipped digits: above any flipped digit, so
// that of two negative numbers of which one begins the other, the shorter
// (nearer zero) orders last.
constexpr char KeyNegativeEnd = '\xff';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The ASCII character that the character at `at` stands for among digits,
// signs and the point, their full-width forms too, with its length in
// bytes; 0 when it is none of them.
char NumberCharAt(std::string_view text, std::size_t at, std::size_t& length) {
  length = 1;
  const auto isNumberChar = [](char32_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; };
  const char c = text[at];
  if (static_cast<unsigned char>(c) < 0x80) return isNumberChar(static_cast<unsigned char>(c)) ? c : 0;
  auto next = static_cast<std::int32_t>(at);
  UChar32 read = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), next,
          static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)), read);
  if (read < 0) return 0;
  const char32_t ordinary = OrdinaryWidth(static_cast<char32_t>(read));
  if (!isNumberChar(ordinary)) return 0;
  length = static_cast<std::size_t>(next) - at;
  return static_cast<char>(ordinary);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the digits at `at` to `digits` and moves past them.
void ReadDigits(std::string_view text, std::size_t& at, std::string& digits) {
  while (at < text.size()) {
    std::size_t length = 0;
    const char c = NumberCharAt(text, at, length);
    if (!IsDigit(c)) return;
    digits.push_back(c);
    at += length;
  }
}

// Appends the whole digits at `at` to `digits` and moves past them, with
// thousands separators between groups of three after a first group of one
// to three (1,234,567): a separator not so placed ends the number. A first
// group that starts with 0 is no thousands group: 0,123 is a zero, as in
// a decimal comma's notation, not 123.
void ReadWholeDigits(std::string_view text, std::size_t& at, std::string& digits) {
  ReadDigits(text, at, digits);
  if (digits.empty() || digits.size() > LargestLeadingGroup || digits.front() == '0') return;
  for (;;) {
    const std::string_view rest = text.substr(at);
    const std::size_t separator = rest.starts_with(Comma)            ? Comma.size()
                                  : rest.starts_with(FullWidthComma) ? FullWidthComma.size()
                                                                     : 0;
    if (separator == 0) return;
    std::size_t next = at + separator;
    std::string group;
    ReadDigits(text, next, group);
    if (group.size() != GroupDigits) return;
    digits += group;
    at = next;
  }
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Orders the magnitudes of two numbers: by the count of whole digits, then
// digit by digit. Fractions have no trailing zeros, so of two fractions of
// which one begins the other, the shorter is the smaller.
int CompareMagnitudes(const TFieldNumber& a, const TFieldNumber& b) {
  if (a.Whole.size() != b.Whole.size()) return a.Whole.size() < b.Whole.size() ? -1 : 1;
  if (const int whole = Sign(a.Whole.compare(b.Whole)); whole != 0) return whole;
  return Sign(a.Fraction.compare(b.Fraction));
}

int CompareNumbers(const TFieldNumber& a, const TFieldNumber& b) {
  if (a.Present != b.Present) return a.Present ? 1 : -1;
  if (!a.Present) return 0;
  if (a.Negative != b.Negative) return a.Negative ? -1 : 1;
  const int magnitude = CompareMagnitudes(a, b);
  return a.Negative ? -magnitude : magnitude;
}

// Moves the decimal point `places` digits to the right.
void ShiftPoint(TFieldNumber& number, std::size_t places) {
  const std::size_t moved = std::min(places, number.Fraction.size());
  number.Whole.append(number.Fraction, 0, moved);
  number.Whole.append(places - moved, '0');
  number.Fraction.erase(0, moved);
}

}  // namespace

TFieldNumber ReadFieldNumber(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && IsBlank(field[at])) ++at;
  TFieldNumber number;
  bool negative = false;
  std::size_t length = 0;
  if (at < field.size()) {
    const char sign = NumberCharAt(field, at, length);
    if (sign == '-' || sign == '+') {
      negative = sign == '-';
      at += length;
    }
  }
  ReadWholeDigits(field, at, number.Whole);
  if (at < field.size() && NumberCharAt(field, at, length) == '.') {
    at += length;
    ReadDigits(field, at, number.Fraction);
  }
  if (number.Whole.empty() && number.Fraction.empty()) return {};

  if (field.substr(at).starts_with(Wan)) {
    ShiftPoint(number, WanDigits);
    at += Wan.size();
  } else if (field.substr(at).starts_with(Yi)) {
    ShiftPoint(number, YiDigits);
    at += Yi.size();
  }
  while (at < field.size() && IsBlank(field[at])) ++at;
  number.End = at;

  number.Whole.erase(0, std::min(number.Whole.find_first_not_of('0'), number.Whole.size()));
  const std::size_t lastFractionDigit = number.Fraction.find_last_not_of('0');
  number.Fraction.resize(lastFractionDigit == std::string::npos ? 0 : lastFractionDigit + 1);
  number.Present = true;
  number.Negative = negative && !(number.Whole.empty() && number.Fraction.empty());
  return number;
}

bool IsNumberAlone(std::string_view field) {
  const TFieldNumber number = ReadFieldNumber(field);
  if (!number.Present) return false;
  std::string_view rest = field.substr(number.End);
  // A share is a number too.
  for (const std::string_view percent : {"%", "％"}) {
    if (rest.starts_with(percent)) rest.remove_prefix(percent.size());
  }
  return rest.find_first_not_of(" \t") == std::string_view::npos;
}

void AppendNumberKey(const TFieldNumber& number, std::string& key) {
  if (!number.Present) {
    key.push_back(KeyNone);
    return;
  }
  if (number.Whole.empty() && number.Fraction.empty()) {
    key.push_back(KeyZero);
    return;
  }
  // The count of whole digits first, big-endian, so that a longer whole
  // part orders as the larger magnitude; then the digits, which a count
  // alike lines up. A negative number's bytes are flipped.
  const std::size_t start = key.size();
  key.push_back(number.Negative ? KeyNegative : KeyPositive);
  const std::uint64_t wholeDigits = number.Whole.size();
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>(wholeDigits >> shift));
  key += number.Whole;
  key += number.Fraction;
  if (!number.Negative) return;
  for (std::size_t i = start + 1; i < key.size(); ++i) key[i] = static_cast<char>(~static_cast<unsigned char>(key[i]));
  key.push_back(KeyNegativeEnd);
}

TColumnRanks RankNumberColumn(const TRowTable& rows, std::int64_t column, const TCodePage& codePage,
                              TProgress* progress) {
  TFieldUtf8 utf8(codePage);
  return RankColumnByValue(
      rows, column, progress, [&utf8](std::string_view text) { return ReadFieldNumber(utf8.Of(text)); },
      CompareNumbers);
}

}  // namespace lorvane
