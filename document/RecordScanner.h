#pragma once

#include <cstdint>
#include <cstring>

#include "document/LineBreaks.h"
#include "document/QuoteMode.h"

namespace lorvane {

// The first `c` in [p, end), or nullptr. Fields are short: a plain loop
// finds a byte among the first few sooner than a call to memchr does.
inline const char* FindByte(const char* p, const char* end, char c) {
  constexpr std::ptrdiff_t ShortSpan = 16;
  const char* const shortEnd = end - p > ShortSpan ? p + ShortSpan : end;
  for (; p < shortEnd; ++p) {
    if (*p == c) return p;
  }
  return p < end ? static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p))) : nullptr;
}

inline char* FindByte(char* p, const char* end, char c) {
  return const_cast<char*>(FindByte(static_cast<const char*>(p), end, c));
}

// Finds where the records of quoted text end, piece by piece: the state
// carries over from one call to the next, so a file can be scanned in
// blocks as well as whole.
//
// The grammar, outside quotes exactly the loader's lines: a record ends at
// an LF outside quotes. A record's first field starts at its first byte that
// is neither NUL nor CR (the file's first record: at its first byte), a
// later one after a separator outside quotes. A field whose first byte is a
// quote runs to its closing quote; inside it "" stands for a quote, and
// separators, CR and LF are text. The closing quote must be followed by a
// separator, a CR or an LF, or end the file: anything else is a fault. A
// quote anywhere else is an ordinary byte.
class TRecordScanner {
 public:
  // Looks at no byte outside quotes.
  struct TAnyPlain {
    bool operator()(const char*, const char*) const { return true; }
  };

  enum class TWhere : std::uint8_t {
    RecordStart,  // skipping the CR and NUL bytes that lead a line
    FieldStart,   // at a field's first byte
    Unquoted,     // inside a field that is not quoted
    InQuotes,     // inside a quoted field
    QuoteSeen,    // right after a quote inside a quoted field: a "" or the end
  };

  // `atFieldStart`: the bytes begin the file's first record, whose first
  // field starts at its very first byte.
  TRecordScanner(char splitChar, bool atFieldStart)
      : FSplitChar(splitChar), FWhere(atFieldStart ? TWhere::FieldStart : TWhere::RecordStart) {}

  // Scans [p, end), whose first byte is at `offset` in the text. For each
  // record that ends at an LF in it, calls onRecord(lf, blank, fieldCount)
  // (blank: the record holds nothing but CR and NUL bytes); when that
  // returns false, stops right after the LF. Stops at a fault. Returns
  // where it stopped.
  //
  // onPlain(from, to), where given, sees in order each stretch of bytes
  // outside quotes other than separators and LFs: the CR and NUL bytes that
  // lead a line, a field that is not quoted, and what follows a CR after a
  // closing quote. When it returns false, the scan stops at `to`.
  template <typename TOnRecord, typename TOnPlain = TAnyPlain>
  const char* Scan(const char* p, const char* const end, std::int64_t offset, TOnRecord&& onRecord,
                   TOnPlain&& onPlain = {}) {
    const char* const begin = p;
    const char* lineEnd = nullptr;  // the next LF from p on, or end, once looked for
    while (p < end) {
      switch (FWhere) {
        case TWhere::RecordStart: {
          const char* const from = p;
          while (p < end && (*p == '\0' || *p == CR)) ++p;
          if (p != from && !onPlain(from, p)) return p;
          if (p == end) return end;
          if (*p == LF) {
            ++p;
            if (!onRecord(p - 1, true, std::int64_t{0})) return p;
            break;
          }
          FWhere = TWhere::FieldStart;
          break;
        }
        case TWhere::FieldStart:
          ++FFieldCount;
          if (*p != QuoteChar) {
            FWhere = TWhere::Unquoted;
            break;
          }
          SawQuoted = true;
          FOpenOffset = offset + (p - begin);
          FWhere = TWhere::InQuotes;
          if (++p == end) return end;
          [[fallthrough]];
        case TWhere::InQuotes: {
          const char* quote = FindByte(p, end, QuoteChar);
          if (quote == nullptr) return end;
          p = quote + 1;
          FWhere = TWhere::QuoteSeen;
          if (p == end) return end;
          [[fallthrough]];
        }
        case TWhere::QuoteSeen:
          if (*p == QuoteChar) {
            FWhere = TWhere::InQuotes;
            ++p;
          } else if (*p == FSplitChar && FSplitChar != '\0') {
            FWhere = TWhere::FieldStart;
            ++p;
          } else if (*p == LF) {
            ++p;
            if (!EndRecord(p - 1, onRecord)) return p;
          } else if (*p == CR) {
            // The CR ends the field's text, as anywhere outside quotes.
            FWhere = TWhere::Unquoted;
          } else {
            Fault = {TQuoteFault::TKind::TextAfterQuote, offset + (p - begin), 0};
            return p;
          }
          break;
        case TWhere::Unquoted: {
          if (lineEnd == nullptr || lineEnd < p) {
            lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (lineEnd == nullptr) lineEnd = end;
          }
          const char* separator = FSplitChar == '\0' ? nullptr : FindByte(p, lineEnd, FSplitChar);
          const char* const fieldEnd = separator != nullptr ? separator : lineEnd;
          if (fieldEnd != p && !onPlain(p, fieldEnd)) return fieldEnd;
          if (separator != nullptr) {
            p = separator + 1;
            FWhere = TWhere::FieldStart;
            break;
          }
          if (lineEnd == end) return end;
          p = lineEnd + 1;
          if (!EndRecord(p - 1, onRecord)) return p;
          break;
        }
      }
    }
    return end;
  }

  // The text has ended: a quoted field still open is a fault.
  void Finish() {
    if (FWhere == TWhere::InQuotes && !Fault.Found()) Fault = {TQuoteFault::TKind::Unclosed, FOpenOffset, 0};
  }

  // Where the scan stands between two calls.
  TWhere Where() const { return FWhere; }

  bool SawQuoted = false;  // some field started with a quote
  TQuoteFault Fault;       // its Line is left for the caller to count

 private:
  template <typename TOnRecord>
  bool EndRecord(const char* lf, TOnRecord& onRecord) {
    const std::int64_t fields = FFieldCount;
    FFieldCount = 0;
    FWhere = TWhere::RecordStart;
    return onRecord(lf, false, fields);
  }

  char FSplitChar;
  TWhere FWhere;
  std::int64_t FFieldCount = 0;
  std::int64_t FOpenOffset = 0;
};

}  // namespace lorvane
