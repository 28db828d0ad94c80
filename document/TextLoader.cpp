#include "document/TextLoader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "document/LineBreaks.h"
#include "document/QuotedFields.h"
#include "document/QuotedSplit.h"

namespace lorvane {

namespace {

bool IsLineBreakByte(char c) { return c == CR || c == LF; }

// After the CRs have become NUL, a line is blank when it holds nothing else.
const char* FirstContentByte(const char* begin, const char* end) {
  return std::find_if(begin, end, [](char c) { return c != '\0'; });
}

char* NextLf(char* from, const char* last) { return static_cast<char*>(std::memchr(from, LF, last - from + 1)); }

// Widens `width`, where given, to the text of the field that starts at `field` and runs
// to `fieldEnd`, and says whether the field loses text: a NUL (a CR made
// one) ends its text with more of it behind.
bool MeasureLosing(std::int64_t* width, const char* field, const char* fieldEnd) {
  const std::size_t length = std::strlen(field);
  if (width != nullptr) *width = std::max(*width, static_cast<std::int64_t>(length));
  return FirstContentByte(field + length, fieldEnd) != fieldEnd;
}

// Splits one row whose text runs from `start` to the NUL at `end`, and
// says whether one of its fields lost text.
bool SplitRow(char* start, char* end, char splitChar, std::int64_t colCount, const char** fields,
              std::vector<std::int64_t>& widths) {
  fields[0] = start;
  std::int64_t started = 1;
  if (splitChar != '\0') {
    char* cursor = start;
    while (started < colCount) {
      char* separator = static_cast<char*>(std::memchr(cursor, splitChar, end - cursor));
      if (separator == nullptr) break;
      *separator = '\0';
      cursor = separator + 1;
      fields[started++] = cursor;
    }
  }
  bool losing = false;
  for (std::int64_t column = 0; column < started; ++column) {
    // A field ends at the separator before the next one, the last at the row's end.
    const char* fieldEnd = column + 1 < started ? fields[column + 1] - 1 : end;
    losing = MeasureLosing(widths.empty() ? nullptr : &widths[column], fields[column], fieldEnd) || losing;
  }
  std::fill(fields + started, fields + colCount, EmptyField);
  return losing;
}

bool SplitLineByLine(char* first, char* terminator, char splitChar, bool startsText, std::int64_t colCount,
                     TSplitText& result, TProgress* progress, TColumnWidths widths) {
  const std::int64_t span = terminator - first + 1;
  ZeroCarriageReturns(first, terminator);

  // First pass: count the rows, so that the row table is allocated once.
  TProgressTicker counting(progress, RowsPerReport);
  std::int64_t rowCount = startsText ? 1 : 0;
  for (char* line = startsText ? NextLf(first, terminator) + 1 : first; line <= terminator;) {
    char* lineEnd = NextLf(line, terminator);
    if (FirstContentByte(line, lineEnd) != lineEnd) ++rowCount;
    line = lineEnd + 1;
    if (!counting.Tick(line - first)) return false;
  }

  if (startsText) colCount = LineFieldCount(first, terminator + 1, splitChar);
  result.Rows.Assign(static_cast<std::size_t>(rowCount), colCount);
  if (widths == TColumnWidths::Measured) result.ColWidths.assign(static_cast<std::size_t>(colCount), 1);

  // Second pass: end every row in place and split it into its fields.
  TProgressTicker cutting(progress, RowsPerReport);
  std::vector<const char*> fields(static_cast<std::size_t>(colCount));
  std::size_t row = 0;
  for (char* line = first; line <= terminator;) {
    char* lineEnd = NextLf(line, terminator);
    char* start = startsText && line == first ? line : const_cast<char*>(FirstContentByte(line, lineEnd));
    line = lineEnd + 1;
    if (!cutting.Tick(span + (line - first))) {
      result = TSplitText();
      return false;
    }
    if (start == lineEnd) continue;
    *lineEnd = '\0';
    if (SplitRow(start, lineEnd, splitChar, colCount, fields.data(), result.ColWidths)) ++result.RowsLosingText;
    result.Rows.SetRow(row++, fields.data());
  }
  return true;
}

}  // namespace

std::int64_t LineFieldCount(const char* begin, const char* end, char splitChar) {
  if (splitChar == '\0') return 1;
  const char* lf = static_cast<const char*>(std::memchr(begin, LF, static_cast<std::size_t>(end - begin)));
  return 1 + std::count(begin, lf != nullptr ? lf : end, splitChar);
}

char* SkipLineBreaks(char* begin, char* end) { return std::find_if_not(begin, end, IsLineBreakByte); }

std::string DetectLineBreak(const char* bytes) {
  // strchr stops at the first NUL, so an LF behind a NUL is never seen.
  const char* firstLf = std::strchr(bytes, LF);
  if (firstLf != nullptr && std::memchr(bytes, CR, firstLf - bytes) == nullptr) return "\n";
  return "\r\n";
}

bool SplitText(char* buffer, std::int64_t size, char splitChar, TQuoteMode quotes, TSplitText& result,
               TProgress* progress, TColumnWidths widths) {
  result = TSplitText();
  char* const bufferEnd = buffer + size;
  char* const first = SkipLineBreaks(buffer, bufferEnd);
  if (first == bufferEnd) return false;
  const auto lastContent =
      std::find_if_not(std::make_reverse_iterator(bufferEnd), std::make_reverse_iterator(first), IsLineBreakByte);
  char* const terminator = lastContent.base();
  const std::int64_t span = terminator - first + 1;
  if (!BeginPhase(progress, TPhase::Splitting, 2 * span)) return false;
  const bool hasQuote = std::memchr(first, QuoteChar, terminator - first) != nullptr;
  const std::string lineBreak = DetectLineBreak(buffer);
  const std::string quotedLineBreak = CanReadQuotes(quotes, splitChar) && hasQuote
                                          ? QuotedLineBreak(buffer, bufferEnd, splitChar).value_or("\r\n")
                                          : lineBreak;
  *terminator = LF;

  TQuoteFault fault;
  if (CanReadQuotes(quotes, splitChar) && hasQuote) {
    if (SplitLines(first, terminator, splitChar, quotes, true, 0, result, progress, widths)) {
      result.LineBreak = quotedLineBreak;
      Advance(progress, 2 * span);
      return true;
    }
    if (!result.QuoteFault.Found()) return false;
    fault = result.QuoteFault;
    fault.Offset += first - buffer;
    fault.Line = 1 + std::count(buffer, buffer + fault.Offset, LF);
    result = TSplitText();
    if (quotes == TQuoteMode::On) {
      result.QuoteFault = fault;
      return false;
    }
  }
  if (!SplitLines(first, terminator, splitChar, TQuoteMode::Off, true, 0, result, progress, widths)) return false;
  result.LineBreak = lineBreak;
  result.QuotesRead = quotes == TQuoteMode::On && CanReadQuotes(quotes, splitChar);
  result.QuoteFault = fault;
  Advance(progress, 2 * span);
  return true;
}

bool SplitLines(char* first, char* terminator, char splitChar, TQuoteMode quotes, bool startsText,
                std::int64_t colCount, TSplitText& result, TProgress* progress, TColumnWidths widths) {
  if (CanReadQuotes(quotes, splitChar)) {
    return SplitQuotedRecords(first, terminator, splitChar, quotes, startsText, colCount, result, progress, widths);
  }
  return SplitLineByLine(first, terminator, splitChar, startsText, colCount, result, progress, widths);
}

}  // namespace lorvane
