#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {

// Cuts one record of well-formed quoted text (see TRecordScanner) in place
// into `colCount` fields, from `start`, its first field's first byte, to the
// LF at `lf`, which becomes NUL. A quoted field's text ("" read as ") is
// moved one byte after its opening quote and ended by a NUL, and its bit in
// `quoted` (counted from `firstBit`) is set: the writer quotes it again, to
// the very bytes it was read from. Outside quotes the loader's rules hold: a
// CR or NUL ends a field's text, and the last field keeps any separators
// beyond `colCount` fields, as it stood, quotes and all. Missing fields
// point at EmptyField. Widens `widths` to each field's text, unless it is
// empty. Says whether the record lost text to those rules: what its fields
// write back differs from its bytes in more than CR and NUL bytes.
// `mayHoldNul` false promises that the record holds no NUL, which spares
// looking closely at most records.
bool CutQuotedRecord(char* start, char* lf, char splitChar, std::int64_t colCount, const char** fields,
                     std::uint64_t* quoted, std::int64_t firstBit, std::vector<std::int64_t>& widths,
                     bool mayHoldNul = true);

// The line break of quoted text, by the loader's rule with quoted fields
// skipped: LF when the first LF outside quotes has no CR or NUL outside
// quotes before it, else CR LF. Nothing when [begin, end) ends before that
// LF; at the end of the whole text that means CR LF.
std::optional<std::string> QuotedLineBreak(const char* begin, const char* end, char splitChar);

// The bytes a field's text takes when it is written: quoted, its quotes
// doubled, or as it stands.
std::size_t WrittenFieldLength(const char* text, std::size_t length, bool quoted);

// Writes `text` quoted, its quotes doubled, at `out`, which has room for
// WrittenFieldLength(text, length, true) bytes; returns the end.
char* WriteQuotedField(const char* text, std::size_t length, char* out);

inline bool QuotedBit(const std::uint64_t* bits, std::int64_t index) { return (bits[index >> 6] >> (index & 63)) & 1U; }

}  // namespace lorvane
