#include "document/QuotedFields.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "document/Common.h"
#include "document/LineBreaks.h"
#include "document/QuoteMode.h"
#include "document/RecordScanner.h"

namespace lorvane {

namespace {

// The closing quote of the quoted field that opens at `open`; the text is
// well formed, so there is one before `limit`.
char* ClosingQuote(char* open, const char* limit) {
  for (char* p = open + 1;; p += 2) {
    p = FindByte(p, limit, QuoteChar);
    if (p[1] != QuoteChar) return p;
  }
}

// Moves the text of the quoted field that opens at `open` to open + 1, ""
// read as ", ends it with a NUL, and returns the byte after the closing
// quote.
char* Unquote(char* open, const char* limit) {
  char* read = open + 1;
  char* write = open + 1;
  for (;;) {
    char* quote = FindByte(read, limit, QuoteChar);
    const auto length = static_cast<std::size_t>(quote - read);
    if (write != read) std::memmove(write, read, length);
    write += length;
    if (quote[1] != QuoteChar) {
      *write = '\0';
      return quote + 1;
    }
    *write++ = QuoteChar;
    read = quote + 2;
  }
}

// Ends the text of a last field that runs to the record's end as it stands
// at its first NUL, or its first CR outside quotes.
void EndRawField(char* p, const char* lf, char splitChar) {
  bool atFieldStart = true;
  bool inQuotes = false;
  for (; p < lf; ++p) {
    const char c = *p;
    if (inQuotes) {
      if (c == '\0') return;
      if (c == QuoteChar) {
        if (p + 1 < lf && p[1] == QuoteChar) {
          ++p;
        } else {
          inQuotes = false;
        }
      }
      continue;
    }
    if (c == '\0') return;
    if (c == CR) {
      *p = '\0';
      return;
    }
    inQuotes = atFieldStart && c == QuoteChar;
    atFieldStart = c == splitChar && splitChar != '\0';
  }
}

void Measure(std::int64_t& width, const char* field) {
  width = std::max(width, static_cast<std::int64_t>(std::strlen(field)));
}

std::string WithoutCrAndNul(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept), [](char c) { return c != CR && c != '\0'; });
  return kept;
}

// Whether the cut record whose bytes were `raw` lost text: its fields,
// written back, say less than `raw` once CR and NUL bytes are set aside.
bool LostText(std::string_view raw, const char* const* fields, std::int64_t colCount, const std::uint64_t* quoted,
              std::int64_t firstBit, char splitChar) {
  std::string written;
  for (std::int64_t column = 0; column < colCount && fields[column] != EmptyField; ++column) {
    if (column != 0) written += splitChar;
    const std::size_t length = std::strlen(fields[column]);
    if (QuotedBit(quoted, firstBit + column)) {
      const std::size_t at = written.size();
      written.resize(at + WrittenFieldLength(fields[column], length, true));
      WriteQuotedField(fields[column], length, written.data() + at);
    } else {
      written.append(fields[column], length);
    }
  }
  return WithoutCrAndNul(written) != WithoutCrAndNul(raw);
}

}  // namespace

bool CutQuotedRecord(char* start, char* lf, char splitChar, std::int64_t colCount, const char** fields,
                     std::uint64_t* quoted, std::int64_t firstBit, std::vector<std::int64_t>& widths, bool mayHoldNul) {
  const bool splits = splitChar != '\0';
  // Most records hold no CR at all, or one before their LF, and lose no text.
  const char* const firstCr = static_cast<const char*>(std::memchr(start, CR, static_cast<std::size_t>(lf - start)));
  const bool hasCr = firstCr != nullptr;
  const bool mayLose = (hasCr && firstCr + 1 != lf) ||
                       (mayHoldNul && std::memchr(start, '\0', static_cast<std::size_t>(lf - start)) != nullptr);
  const std::string raw = mayLose ? std::string(start, lf) : std::string();
  std::int64_t started = 0;
  for (char* p = start;;) {
    const bool last = started + 1 == colCount;
    if (p < lf && *p == QuoteChar && !(last && splits && ClosingQuote(p, lf)[1] == splitChar)) {
      char* after = Unquote(p, lf);
      const std::int64_t bit = firstBit + started;
      quoted[bit >> 6] |= std::uint64_t{1} << (bit & 63);
      fields[started++] = p + 1;
      if (after == lf || last) break;
      // After a CR, what comes before the next separator belongs to no field.
      char* separator = *after == splitChar ? after : FindByte(after, lf, splitChar);
      if (separator == nullptr) break;
      p = separator + 1;
      continue;
    }
    fields[started++] = p;
    if (last) {
      EndRawField(p, lf, splitChar);
      break;
    }
    char* separator = FindByte(p, lf, splitChar);
    if (hasCr) ZeroCarriageReturns(p, separator != nullptr ? separator : lf);
    if (separator == nullptr) break;
    *separator = '\0';
    p = separator + 1;
  }
  *lf = '\0';
  // No widths: they were not asked for.
  for (std::int64_t column = 0; column < started && !widths.empty(); ++column) Measure(widths[column], fields[column]);
  std::fill(fields + started, fields + colCount, EmptyField);
  return mayLose && LostText(raw, fields, colCount, quoted, firstBit, splitChar);
}

std::optional<std::string> QuotedLineBreak(const char* begin, const char* end, char splitChar) {
  bool crOrNul = false;
  bool atFieldStart = true;
  bool inQuotes = false;
  for (const char* p = begin; p < end; ++p) {
    const char c = *p;
    if (inQuotes) {
      if (c != QuoteChar) continue;
      if (p + 1 == end) return std::nullopt;
      if (p[1] == QuoteChar) {
        ++p;
        continue;
      }
      inQuotes = false;
      atFieldStart = false;
      continue;
    }
    if (c == LF) return crOrNul ? "\r\n" : "\n";
    crOrNul = crOrNul || c == CR || c == '\0';
    inQuotes = atFieldStart && c == QuoteChar;
    atFieldStart = c == splitChar && splitChar != '\0';
  }
  return std::nullopt;
}

std::size_t WrittenFieldLength(const char* text, std::size_t length, bool quoted) {
  if (!quoted) return length;
  return length + 2 + static_cast<std::size_t>(std::count(text, text + length, QuoteChar));
}

char* WriteQuotedField(const char* text, std::size_t length, char* out) {
  *out++ = QuoteChar;
  const char* const end = text + length;
  for (const char* quote; (quote = static_cast<const char*>(std::memchr(text, QuoteChar, end - text))) != nullptr;) {
    const auto part = static_cast<std::size_t>(quote - text) + 1;
    std::memcpy(out, text, part);
    out += part;
    *out++ = QuoteChar;
    text = quote + 1;
  }
  std::memcpy(out, text, static_cast<std::size_t>(end - text));
  out += end - text;
  *out++ = QuoteChar;
  return out;
}

}  // namespace lorvane
