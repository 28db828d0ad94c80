/*
 * Reads a field as a date and packs it into one integer, so that sorting needs only integer
 * comparisons. ReadFieldDate folds the field's characters, walks them once with a TDateCursor
 * through the numeric or the Chinese reader, then an optional time, and checks the calendar before
 * DateNumber packs the parts. Failure at any step gives 0. RankDateColumn feeds these numbers to
 * the ranking by value, while AppendDateKey writes one as bytes.
 */
#include "sort/DateValue.h"

#include <unicode/utf8.h>

#include <array>
#include <cstdint>

#include "collation/CaseWidthFold.h"
#include "sort/FieldUtf8.h"
#include "sort/KeyKinds.h"
#include "sort/ValueRanks.h"

namespace lorvane {

namespace {

// Longer fields hold no date: the longest, with blanks and a full-width
// time, is well below this.
constexpr std::size_t LongestDateBytes = 96;

constexpr int YearDigits = 4;
constexpr int MonthsInYear = 12;
constexpr int HoursInDay = 24;
constexpr int MinutesInHour = 60;

// The characters of a UTF-8 text, with their width folded (full-width
// forms as their ASCII counterparts, the ideographic space as a space);
// false for bytes that are not UTF-8.
bool NormalizedCharacters(std::string_view text, std::u32string& out) {
  out.clear();
  // The decoding below counts in signed 32-bit offsets, so a longer text could not be indexed.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, length, c);
    if (c < 0) return false;
    out.push_back(OrdinaryWidth(static_cast<char32_t>(c)));
  }
  return true;
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Reads the characters of a date one part at a time.
class TDateCursor {
 public:
  explicit TDateCursor(std::u32string_view text) : FText(text) {}

  bool AtEnd() const { return FAt == FText.size(); }
  // The 0 at the end is no digit, blank or separator, so the reading loops stop there without a
  // bounds check of their own.
  char32_t Peek() const { return AtEnd() ? 0 : FText[FAt]; }

  // A number of `fewest` to `most` digits.
  bool Number(int fewest, int most, int& value) {
    value = 0;
    int digits = 0;
    while (digits < most && IsDigit(Peek())) {
      value = value * 10 + static_cast<int>(Peek() - '0');
      ++FAt;
      ++digits;
    }
    // A digit left over fails the number: with at most 2 digits, "123" reads 12, sees the 3 and is
    // refused. The cursor stays where it stopped even on failure, so callers give up rather than
    // try another form.
    return digits >= fewest && !IsDigit(Peek());
  }

  bool Take(char32_t c) {
    if (Peek() != c) return false;
    ++FAt;
    return true;
  }

  // Any of "-/.", returned.
  char32_t Separator() {
    const char32_t c = Peek();
    if (c != '-' && c != '/' && c != '.') return 0;
    ++FAt;
    return c;
  }

  bool Blanks() {
    const std::size_t from = FAt;
    while (IsBlank(Peek())) ++FAt;
    return FAt > from;
  }

 private:
  std::u32string_view FText;
  std::size_t FAt = 0;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; IsValid checks that before calling.
int DaysInMonth(int year, int month) {
  constexpr std::array<int, MonthsInYear> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

struct TDate {
  int Year = 0;
  int Month = 0;  // 0: none given
  int Day = 0;    // 0: none given
  bool HasTime = false;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// Three numbers between two equal separators, in the order of `kind`: the
// year of four digits, the month and the day of one or two, neither 0.
bool ReadNumericDate(TDateCursor& cursor, TKeyKind kind, TDate& date) {
  int parts[3] = {};
  const TDateOrder order = KeyKindRowOf(kind).DateOrder;
  const bool yearFirst = order == TDateOrder::YearFirst;
  if (!cursor.Number(yearFirst ? YearDigits : 1, yearFirst ? YearDigits : 2, parts[0])) return false;
  const char32_t separator = cursor.Separator();
  // Both separators must be the same, so 2024-3/5 is refused.
  if (separator == 0 || !cursor.Number(1, 2, parts[1]) || cursor.Separator() != separator) return false;
  if (!cursor.Number(yearFirst ? 1 : YearDigits, yearFirst ? 2 : YearDigits, parts[2])) return false;
  switch (order) {
    case TDateOrder::YearFirst: date = {parts[0], parts[1], parts[2]}; break;
    case TDateOrder::DayFirst: date = {parts[2], parts[1], parts[0]}; break;
    case TDateOrder::MonthFirst: date = {parts[2], parts[0], parts[1]}; break;
  }
  return date.Month != 0 && date.Day != 0;
}

// 2024年, 2024年3月 or 2024年3月5日.
bool ReadChineseDate(TDateCursor& cursor, TDate& date) {
  if (!cursor.Number(YearDigits, YearDigits, date.Year) || !cursor.Take(U'年')) return false;
  // A year alone is complete here; whatever else follows it is left for ReadFieldDate to refuse.
  if (!IsDigit(cursor.Peek())) return true;
  if (!cursor.Number(1, 2, date.Month) || date.Month == 0 || !cursor.Take(U'月')) return false;
  if (!IsDigit(cursor.Peek())) return true;
  return cursor.Number(1, 2, date.Day) && date.Day != 0 && cursor.Take(U'日');
}

// " 10:30" or "T10:30:15" after a whole date; true when there is none.
bool ReadTime(TDateCursor& cursor, TDate& date) {
  const bool blanks = cursor.Blanks();
  if (cursor.AtEnd()) return true;
  // The T is accepted only directly after the date: once blanks were skipped, the hour must come
  // next.
  if (!blanks && !cursor.Take('T')) return false;
  if (!cursor.Number(1, 2, date.Hour) || !cursor.Take(':') || !cursor.Number(2, 2, date.Minute)) return false;
  // Seconds may be missing, but a second colon commits to two digits.
  if (cursor.Take(':') && !cursor.Number(2, 2, date.Second)) return false;
  date.HasTime = true;
  return date.Hour < HoursInDay && date.Minute < MinutesInHour && date.Second < MinutesInHour;
}

bool IsValid(const TDate& date) {
  if (date.Month == 0) return date.Day == 0;
  if (date.Month > MonthsInYear) return false;
  return date.Day == 0 || date.Day <= DaysInMonth(date.Year, date.Month);
}

// Packs the parts as digits of mixed radix, the year first, each multiplier larger than the
// greatest value of the part it makes room for: 13 for months 0 to 12, 32 for days 0 to 31.
// HasTime sits above the hour, so a bare date comes before the same date at 0:00. For 2024-03-05
// the steps give 26315, 842085, 1684170 and, after the empty time, 145512288000. The final 1 keeps
// 0 free for fields without a date.
std::uint64_t DateNumber(const TDate& date) {
  std::uint64_t value = static_cast<std::uint64_t>(date.Year);
  value = value * (MonthsInYear + 1) + static_cast<std::uint64_t>(date.Month);
  value = value * 32 + static_cast<std::uint64_t>(date.Day);
  value = value * 2 + (date.HasTime ? 1 : 0);
  value = value * HoursInDay + static_cast<std::uint64_t>(date.Hour);
  value = value * MinutesInHour + static_cast<std::uint64_t>(date.Minute);
  value = value * MinutesInHour + static_cast<std::uint64_t>(date.Second);
  return value + 1;
}

}  // namespace

std::uint64_t ReadFieldDate(std::string_view field, TKeyKind kind) {
  if (field.size() > LongestDateBytes) return 0;
  // Kept between calls on a thread so its memory is reused; the cursor only views it, so it must
  // not change while the parts are read.
  thread_local std::u32string characters;
  if (!NormalizedCharacters(field, characters)) return 0;
  TDateCursor cursor(characters);
  cursor.Blanks();
  TDate date;
  // One 年 anywhere in a year-first field selects the Chinese form, with no second attempt at the
  // numeric one.
  const bool chinese =
      KeyKindRowOf(kind).DateOrder == TDateOrder::YearFirst && characters.find(U'年') != std::u32string::npos;
  if (chinese ? !ReadChineseDate(cursor, date) : !ReadNumericDate(cursor, kind, date)) return 0;
  // A time is read only after a day, so in 2024年3月 10:30 the time stays unread and the end check
  // refuses the field.
  if (date.Day != 0 && !ReadTime(cursor, date)) return 0;
  cursor.Blanks();
  if (!cursor.AtEnd() || !IsValid(date)) return 0;
  return DateNumber(date);
}

void AppendDateKey(std::uint64_t date, std::string& key) {
  // For 258 this appends six zero bytes, then 1 and 2.
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>(date >> shift));
}

TColumnRanks RankDateColumn(const TRowTable& rows, std::int64_t column, TKeyKind kind, const TCodePage& codePage,
                            TProgress* progress) {
  TFieldUtf8 utf8(codePage);
  // The text lent by the converter is read at once, before the next call can overwrite it.
  return RankColumnByValue(
      rows, column, progress, [&](std::string_view text) { return ReadFieldDate(utf8.Of(text), kind); },
      [](std::uint64_t a, std::uint64_t b) { return (a > b) - (a < b); });
}

}  // namespace lorvane
