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
// at its first NUL, or its first CR outside quotes. `crEndsLine`: the
// record's one CR is the byte before its LF, which is outside quotes too.
void EndRawField(char* p, char* lf, char splitChar, bool crEndsLine) {
  if (crEndsLine) {
    lf[-1] = '\0';
    return;
  }
  const char* const end = p + ::strnlen(p, static_cast<std::size_t>(lf - p));
  TRecordScanner scanner(splitChar, true);
  scanner.Scan(
      p, end, 0, [](const char*, bool, std::int64_t) { return true; },
      [p](const char* from, const char* to) {
        const void* cr = std::memchr(from, CR, static_cast<std::size_t>(to - from));
        if (cr == nullptr) return true;
        p[static_cast<const char*>(cr) - p] = '\0';
        return false;
      });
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
  // That one CR is outside quotes, as the LF after it is.
  const bool crEndsLine = hasCr && firstCr + 1 == lf;
  const bool mayLose = (hasCr && !crEndsLine) ||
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
      // Without a CR there is nothing to end: a NUL ends the text itself.
      if (hasCr) EndRawField(p, lf, splitChar, crEndsLine);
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
  const char* firstLf = nullptr;
  bool crOrNul = false;
  TRecordScanner scanner(splitChar, true);
  scanner.Scan(
      begin, end, 0,
      [&firstLf](const char* lf, bool, std::int64_t) {
        firstLf = lf;
        return false;
      },
      [&crOrNul](const char* from, const char* to) {
        crOrNul = crOrNul || std::find_if(from, to, [](char c) { return c == CR || c == '\0'; }) != to;
        return true;
      });
  if (firstLf == nullptr) return std::nullopt;
  return crOrNul ? "\r\n" : "\n";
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
