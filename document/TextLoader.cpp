#include "document/TextLoader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "document/QuotedFields.h"
#include "document/RecordScanner.h"
#include "support/ParallelFor.h"

namespace lorvane {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

bool IsLineBreakByte(char c) { return c == CR || c == LF; }

// After the CRs have become NUL, a line is blank when it holds nothing else.
const char* FirstContentByte(const char* begin, const char* end) {
  return std::find_if(begin, end, [](char c) { return c != '\0'; });
}

char* NextLf(char* from, const char* last) { return static_cast<char*>(std::memchr(from, LF, last - from + 1)); }

void ZeroCarriageReturns(char* begin, char* end) {
  while ((begin = static_cast<char*>(std::memchr(begin, CR, end - begin))) != nullptr) *begin++ = '\0';
}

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
  std::int64_t fieldCount = 0;
  if (__builtin_mul_overflow(rowCount, colCount, &fieldCount)) throw std::bad_alloc();

  result.FieldStore.resize(static_cast<std::size_t>(fieldCount));
  result.Rows.resize(static_cast<std::size_t>(rowCount));
  if (widths == TColumnWidths::Measured) result.ColWidths.assign(static_cast<std::size_t>(colCount), 1);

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
    if (SplitRow(start, lineEnd, splitChar, colCount, fields, result.ColWidths)) ++result.RowsLosingText;
    row->Fields = fields;
    ++row;
    fields += colCount;
  }

  result.ColCount = colCount;
  return true;
}

// Below this many bytes the second core is not worth starting.
constexpr std::int64_t SharedCutBytes = std::int64_t{1} << 20;

// The records of [From, To) cut as rows from FirstRow on, by one core.
struct TCutShare {
  char* From = nullptr;
  char* To = nullptr;
  std::int64_t FirstRow = 0;
  // Bits of the fields' quoted marks from word FirstWord of the whole set
  // on; the first share writes the set itself, the second its own words,
  // put in once both are done, since a word may hold fields of both.
  std::size_t FirstWord = 0;
  TLargeVector<std::uint64_t> OwnQuotedWords;
  std::vector<std::int64_t> Widths;
  std::int64_t RowsLosingText = 0;
  bool Done = false;
  std::exception_ptr Failure;
};

bool SplitQuoted(char* first, char* terminator, char splitChar, TQuoteMode quotes, bool startsText,
                 std::int64_t colCount, TSplitText& result, TProgress* progress, TColumnWidths widths) {
  const std::int64_t span = terminator - first + 1;
  char* const end = terminator + 1;

  // First pass: find the records and count the rows, and check every quoted
  // field before a byte is changed. Where two cores can cut the records,
  // the second takes those after the first record end past the middle.
  const bool twoShares = span >= SharedCutBytes && std::thread::hardware_concurrency() > 1;
  const char* const middle = first + span / 2;
  char* secondFrom = end;
  std::int64_t secondFirstRow = 0;
  TProgressTicker counting(progress, RowsPerReport);
  TRecordScanner counter(splitChar, startsText);
  std::int64_t rowCount = 0;
  std::int64_t firstFields = 1;
  const char* stop = counter.Scan(first, end, 0, [&](const char* lf, bool blank, std::int64_t fields) {
    if (!blank) {
      if (rowCount == 0) firstFields = fields;
      ++rowCount;
    }
    if (twoShares && secondFrom == end && lf >= middle) {
      secondFrom = const_cast<char*>(lf) + 1;
      secondFirstRow = rowCount;
    }
    return counting.Tick(lf + 1 - first);
  });
  counter.Finish();
  if (counter.Fault.Found()) {
    result.QuoteFault = counter.Fault;
    return false;
  }
  if (stop != end) return false;

  if (startsText) colCount = splitChar == '\0' ? 1 : firstFields;
  std::int64_t fieldCount = 0;
  if (__builtin_mul_overflow(rowCount, colCount, &fieldCount)) throw std::bad_alloc();
  result.FieldStore.resize(static_cast<std::size_t>(fieldCount));
  result.Rows.resize(static_cast<std::size_t>(rowCount));
  if (widths == TColumnWidths::Measured) result.ColWidths.assign(static_cast<std::size_t>(colCount), 1);
  result.QuotedFields.assign(static_cast<std::size_t>((fieldCount + 63) / 64), 0);

  // Second pass: cut each record as the scan reaches its end.
  // Only a record with a NUL, or a CR other than the one before its LF, can
  // lose text: a file without NULs has none of them looked at closely.
  const bool hasNul = std::memchr(first, '\0', static_cast<std::size_t>(span)) != nullptr;
  const char** const fieldBase = result.FieldStore.data();
  std::vector<TCutShare> shares(secondFrom != end ? 2 : 1);
  shares[0].From = first;
  shares[0].To = secondFrom;
  if (shares.size() == 2) {
    const auto firstWord = static_cast<std::size_t>(secondFirstRow * colCount / 64);
    shares[1].From = secondFrom;
    shares[1].To = end;
    shares[1].FirstRow = secondFirstRow;
    shares[1].FirstWord = firstWord;
    shares[1].OwnQuotedWords.assign(result.QuotedFields.size() - firstWord, 0);
  }
  for (TCutShare& share : shares) share.Widths = result.ColWidths;
  // The first share reports, for all: its bytes count as many times over as
  // there are shares.
  const auto cut = [&](TCutShare& share, TProgress* reporting) {
    TProgressTicker cutting(reporting, RowsPerReport);
    const bool ownWords = &share != &shares[0];
    std::uint64_t* const quoted = ownWords ? share.OwnQuotedWords.data() : result.QuotedFields.data();
    const std::int64_t bitBase = static_cast<std::int64_t>(share.FirstWord) * 64;
    TRecordScanner cutter(splitChar, startsText && share.From == first);
    const char** fields = fieldBase + share.FirstRow * colCount;
    TOneRow* row = result.Rows.data() + share.FirstRow;
    char* recordStart = share.From;
    bool firstRecord = startsText && share.From == first;
    std::int64_t records = 0;
    const char* reached = cutter.Scan(share.From, share.To, 0, [&](const char* recordEnd, bool blank, std::int64_t) {
      char* lf = const_cast<char*>(recordEnd);
      char* start =
          firstRecord ? recordStart : std::find_if(recordStart, lf, [](char c) { return c != '\0' && c != CR; });
      firstRecord = false;
      recordStart = lf + 1;
      if (!blank) {
        if (CutQuotedRecord(start, lf, splitChar, colCount, fields, quoted, (fields - fieldBase) - bitBase,
                            share.Widths, hasNul)) {
          ++share.RowsLosingText;
        }
        row->Fields = fields;
        ++row;
        fields += colCount;
      }
      if (reporting == nullptr) return ++records % RowsPerReport != 0 || !Cancelled(progress);
      return cutting.Tick(span + (recordStart - first) * static_cast<std::int64_t>(shares.size()));
    });
    share.Done = reached == share.To;
  };
  ParallelFor(shares.size(), [&](std::size_t k) {
    try {
      cut(shares[k], k == 0 ? progress : nullptr);
    } catch (...) {
      shares[k].Failure = std::current_exception();
    }
  });
  for (const TCutShare& share : shares) {
    if (share.Failure) {
      result = TSplitText();
      std::rethrow_exception(share.Failure);
    }
  }
  if (!std::all_of(shares.begin(), shares.end(), [](const TCutShare& share) { return share.Done; })) {
    result = TSplitText();
    return false;
  }
  for (const TCutShare& share : shares) {
    result.RowsLosingText += share.RowsLosingText;
    for (std::size_t column = 0; column < result.ColWidths.size(); ++column) {
      result.ColWidths[column] = std::max(result.ColWidths[column], share.Widths[column]);
    }
    for (std::size_t word = 0; word < share.OwnQuotedWords.size(); ++word) {
      result.QuotedFields[share.FirstWord + word] |= share.OwnQuotedWords[word];
    }
  }
  result.ColCount = colCount;
  result.QuotesRead = quotes == TQuoteMode::On || counter.SawQuoted;
  if (!result.QuotesRead) result.QuotedFields = {};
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
    return SplitQuoted(first, terminator, splitChar, quotes, startsText, colCount, result, progress, widths);
  }
  return SplitLineByLine(first, terminator, splitChar, startsText, colCount, result, progress, widths);
}

}  // namespace lorvane
