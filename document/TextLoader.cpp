#include "document/TextLoader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lorvane {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr std::int64_t RowsPerReport = 1 << 16;

bool IsLineBreakByte(char c) { return c == CR || c == LF; }

// After the CRs have become NUL, a line is blank when it holds nothing else.
const char* FirstContentByte(const char* begin, const char* end) {
  return std::find_if(begin, end, [](char c) { return c != '\0'; });
}

char* NextLf(char* from, const char* last) { return static_cast<char*>(std::memchr(from, LF, last - from + 1)); }

void ZeroCarriageReturns(char* begin, char* end) {
  while ((begin = static_cast<char*>(std::memchr(begin, CR, end - begin))) != nullptr) *begin++ = '\0';
}

void Measure(std::int64_t& width, const char* field) {
  width = std::max(width, static_cast<std::int64_t>(std::strlen(field)));
}

// Splits one row whose text runs from `start` to the NUL at `end`.
void SplitRow(char* start, char* end, char splitChar, std::int64_t colCount, const char** fields,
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
  for (std::int64_t column = 0; column < started; ++column) Measure(widths[column], fields[column]);
  std::fill(fields + started, fields + colCount, EmptyField);
}

}  // namespace

char* SkipLineBreaks(char* begin, char* end) { return std::find_if_not(begin, end, IsLineBreakByte); }

std::string DetectLineBreak(const char* bytes) {
  // strchr stops at the first NUL, so an LF behind a NUL is never seen.
  const char* firstLf = std::strchr(bytes, LF);
  if (firstLf != nullptr && std::memchr(bytes, CR, firstLf - bytes) == nullptr) return "\n";
  return "\r\n";
}

bool SplitText(char* buffer, std::int64_t size, char splitChar, TSplitText& result, TProgress* progress) {
  result = TSplitText();
  const std::string lineBreak = DetectLineBreak(buffer);

  char* const bufferEnd = buffer + size;
  char* const first = SkipLineBreaks(buffer, bufferEnd);
  if (first == bufferEnd) return false;
  const auto lastContent =
      std::find_if_not(std::make_reverse_iterator(bufferEnd), std::make_reverse_iterator(first), IsLineBreakByte);
  char* const terminator = lastContent.base();
  const std::int64_t span = terminator - first + 1;
  if (!BeginPhase(progress, TPhase::Splitting, 2 * span)) return false;
  *terminator = LF;
  if (!SplitLines(first, terminator, splitChar, true, 0, result, progress)) return false;
  result.LineBreak = lineBreak;
  Advance(progress, 2 * span);
  return true;
}

bool SplitLines(char* first, char* terminator, char splitChar, bool startsText, std::int64_t colCount,
                TSplitText& result, TProgress* progress) {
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

  if (startsText) {
    char* const firstRowEnd = NextLf(first, terminator);
    colCount = splitChar == '\0' ? 1 : 1 + std::count(first, firstRowEnd, splitChar);
  }
  std::int64_t fieldCount = 0;
  if (__builtin_mul_overflow(rowCount, colCount, &fieldCount)) throw std::bad_alloc();

  result.FieldStore.resize(static_cast<std::size_t>(fieldCount));
  result.Rows.resize(static_cast<std::size_t>(rowCount));
  result.ColWidths.assign(static_cast<std::size_t>(colCount), 1);

  // Second pass: end every row in place and split it into its fields.
  TProgressTicker cutting(progress, RowsPerReport);
  const char** fields = result.FieldStore.data();
  TOneRow* row = result.Rows.data();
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
    SplitRow(start, lineEnd, splitChar, colCount, fields, result.ColWidths);
    row->Fields = fields;
    ++row;
    fields += colCount;
  }

  result.ColCount = colCount;
  return true;
}

}  // namespace lorvane
