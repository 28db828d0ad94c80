#include "sort/NumberRanks.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

#include "sort/DistinctTexts.h"

namespace lorvane {

namespace {

// A first guess at how often a column's values repeat, to size the table.
constexpr std::size_t ExpectedRepeats = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The length of the run of digits at `from`.
std::size_t DigitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - from;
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

}  // namespace

TFieldNumber ReadFieldNumber(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && IsBlank(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '-' || field[at] == '+')) negative = field[at++] == '-';

  const std::size_t wholeLength = DigitRun(field, at);
  std::string_view whole = field.substr(at, wholeLength);
  at += wholeLength;
  std::string_view fraction;
  if (at < field.size() && field[at] == '.') fraction = field.substr(at + 1, DigitRun(field, at + 1));
  if (whole.empty() && fraction.empty()) return {};

  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  const std::size_t lastFractionDigit = fraction.find_last_not_of('0');
  fraction = fraction.substr(0, lastFractionDigit == std::string_view::npos ? 0 : lastFractionDigit + 1);
  const bool zero = whole.empty() && fraction.empty();
  return {true, negative && !zero, whole, fraction};
}

int CompareFieldNumbers(std::string_view a, std::string_view b) {
  return CompareNumbers(ReadFieldNumber(a), ReadFieldNumber(b));
}

TColumnRanks RankNumberColumn(const TRowTable& rows, std::int64_t column, TProgress* progress) {
  // Ranks are 32-bit, as for texts.
  if (rows.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto rowCount = static_cast<std::int64_t>(rows.size());
  if (!BeginPhase(progress, TPhase::Ranking, rowCount, static_cast<std::int32_t>(column))) return {};

  TLargeVector<std::uint32_t> ranks(rows.size());
  std::vector<TFieldNumber> numbers;
  {
    TDistinctTexts distinct(rows.size() / ExpectedRepeats);
    TProgressTicker ticker(progress, RowsPerReport);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ranks[r] = distinct.IdOf(rows[r].Fields[column]);
      if (!ticker.Tick(static_cast<std::int64_t>(r))) return {};
    }
    const std::vector<std::string_view> texts = distinct.TakeTexts();
    numbers.reserve(texts.size());
    for (const std::string_view text : texts) numbers.push_back(ReadFieldNumber(text));
  }

  std::vector<std::uint32_t> byValue(numbers.size());
  std::iota(byValue.begin(), byValue.end(), 0u);
  std::sort(byValue.begin(), byValue.end(),
            [&numbers](std::uint32_t a, std::uint32_t b) { return CompareNumbers(numbers[a], numbers[b]) < 0; });

  std::vector<std::uint32_t> rankOfId(numbers.size());
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < byValue.size(); ++k) {
    if (k > 0 && CompareNumbers(numbers[byValue[k]], numbers[byValue[k - 1]]) != 0) ++rank;
    rankOfId[byValue[k]] = rank;
  }
  for (std::uint32_t& entry : ranks) entry = rankOfId[entry];
  Advance(progress, rowCount);
  return {std::move(ranks), rank};
}

}  // namespace lorvane
