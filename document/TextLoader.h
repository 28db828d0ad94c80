#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/Common.h"
#include "document/QuoteMode.h"
#include "support/Progress.h"

namespace lorvane {

// The table cut out of a file's bytes.
struct TSplitText {
  std::string LineBreak;                // "\n" or "\r\n": what the writer ends rows with
  TRowTable Rows;                       // file order; its ColCount() is decided by the first row
  std::vector<std::int64_t> ColWidths;  // per column the longest field in bytes, at least 1; empty unless measured
  bool QuotesRead = false;              // fields that start with a quote were read to their closing quote
  // A bit per field, row by row, set where the field was quoted; empty
  // when quotes were not read.
  TLargeVector<std::uint64_t> QuotedFields;
  // A quoted field that is not well formed: why Auto read the text line by
  // line, or why On refused it. Offsets count from the text's first byte.
  TQuoteFault QuoteFault;
  // Rows whose text after a CR or NUL byte inside a field was dropped (the
  // CR right before a line's LF drops nothing).
  std::int64_t RowsLosingText = 0;
};

// Cuts `size` bytes at `buffer` into rows and fields in place: separators,
// row ends and CRs become NUL bytes and every field points into the buffer.
// `buffer[size]` must be a spare zero byte. `splitChar` 0 means no separator.
// `quotes` says whether a field that starts with a quote runs to its closing
// quote (see TRecordScanner and TQuoteMode); a quote separator never does.
//
// Rows are the lines of the text region (the bytes from the first to the
// last one that is neither CR nor LF); the first line is always a row and a
// later line only when it holds a byte that is neither NUL nor CR. The line
// break is LF when the first LF ahead of any NUL has no CR anywhere before
// it, else CR LF. A row with fewer separators than the first row reads its
// missing fields as EmptyField; one with more keeps them in its last field.
//
// Reports the Splitting phase in bytes looked at, twice over (the rows are
// counted first, then cut).
//
// Returns false, leaving `result` empty, when the bytes hold nothing but CR
// and LF, or when `progress` was cancelled, or with only its QuoteFault set
// when On finds a malformed quoted field. Throws std::bad_alloc when memory
// runs out, std::length_error when the table needs more fields than an
// array can hold, and TRowTooLong for a row of 4 GiB or more.
//
// With TColumnWidths::Measured, ColWidths gives each column's longest field:
// a look at every field's length that only a reader who shows them needs.
enum class TColumnWidths { Measured, NotMeasured };
bool SplitText(char* buffer, std::int64_t size, char splitChar, TQuoteMode quotes, TSplitText& result,
               TProgress* progress = nullptr, TColumnWidths widths = TColumnWidths::Measured);

// The line break that a file's bytes ask for, as SplitText decides it: LF
// when the first LF ahead of any NUL has no CR anywhere before it, else CR
// LF. `bytes` is the file from its start, ended by a NUL byte; it needs to
// reach the first LF only.
std::string DetectLineBreak(const char* bytes);

// How many fields the line from `begin` to its LF (or `end`) splits into:
// one more than its separators, and one where `splitChar` is 0. A file's
// first line decides every row's.
std::int64_t LineFieldCount(const char* begin, const char* end, char splitChar);

// The first byte from `begin` that is neither CR nor LF, or `end`: where a
// file's text begins.
char* SkipLineBreaks(char* begin, char* end);

// Cuts the lines from `first` to the LF at `terminator` in place into rows
// and fields, by SplitText's rules, for a file read one piece of whole lines
// at a time. `startsText`: the piece begins the file's text region, so its
// first line is a row whatever it holds and decides the column count (a
// later piece is given `colCount`). With `quotes` other than Off, records
// are cut as quoted text and must start at `first`; a malformed quoted field
// leaves the bytes untouched and returns false with result.QuoteFault set
// (its Line left 0). Fills all of `result` but LineBreak. Advances
// `progress` as SplitText does and returns false once it is cancelled.
// Throws std::bad_alloc when memory runs out.
bool SplitLines(char* first, char* terminator, char splitChar, TQuoteMode quotes, bool startsText,
                std::int64_t colCount, TSplitText& result, TProgress* progress = nullptr,
                TColumnWidths widths = TColumnWidths::Measured);

// Whether text cut at `splitChar` can have quoted fields at all: not where
// the separator is the quote, or a line-break byte, which never separates.
inline bool CanReadQuotes(TQuoteMode quotes, char splitChar) {
  return quotes != TQuoteMode::Off && splitChar != QuoteChar && splitChar != '\r' && splitChar != '\n';
}

}  // namespace lorvane
