#include "encoding/Utf16Readings.h"

#include <unicode/utf16.h>

#include <cstddef>

namespace lorvane {

namespace {

// What reading a file's start as UTF-16 in one byte order gives.
struct TUtf16Reading {
  bool Clean = false;          // decoded with no lone surrogate, no C0 control but tab, CR and LF
  std::size_t LineBreaks = 0;  // U+000A
};

// The last character may be cut short, by the end of the start read or of
// a damaged file, which is then refused as UTF-16's rather than read as
// something else.
TUtf16Reading ReadAsUtf16(std::string_view start, bool littleEndian) {
  TUtf16Reading reading;
  const std::size_t units = start.size() / 2;
  const auto unit = [&start, littleEndian](std::size_t i) {
    const auto low = static_cast<unsigned char>(start[2 * i + (littleEndian ? 0 : 1)]);
    const auto high = static_cast<unsigned char>(start[2 * i + (littleEndian ? 1 : 0)]);
    return static_cast<char16_t>(high << 8 | low);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = unit(i);
    if (U16_IS_LEAD(c)) {
      if (i + 1 == units) break;
      if (!U16_IS_TRAIL(unit(i + 1))) return reading;
      ++i;
    } else if (U16_IS_TRAIL(c)) {
      return reading;
    } else if (c == u'\n') {
      ++reading.LineBreaks;
    } else if (c < 0x20 && c != u'\t' && c != u'\r') {
      return reading;
    }
  }
  reading.Clean = true;
  return reading;
}

// Whether reading the bytes as they stand would cut text off: a NUL with
// more than NULs and CRs after it on its line. NULs that only end lines
// (a tool's terminators) cost nothing.
bool NulStandsInsideText(std::string_view start) {
  bool nulOnLine = false;
  for (const char c : start) {
    if (c == '\n') {
      nulOnLine = false;
    } else if (c == '\0') {
      nulOnLine = true;
    } else if (c != '\r' && nulOnLine) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A file in UTF-16 holds NULs wherever a character is U+xx00 or U+00xx,
// which in Chinese text is on either side (一 is U+4E00, ; U+003B), so
// where they fall says little; what the two readings give says much. Text
// in UTF-16 breaks its lines with U+000A, which the other byte order reads
// as U+0A00; and text holds no C0 controls but tab, CR and LF. A reading
// that is such text beats the bytes as they stand when those hold NULs
// inside their text; a file with no LF byte at all has no line break to
// show. When both orders read as such text, the one with more line breaks
// wins, and with as many little-endian, which Windows programs write
// without a mark.
const char* Utf16ByItsReadings(std::string_view start) {
  if (!NulStandsInsideText(start)) return nullptr;
  // Of the whole byte pairs: a last byte cut off is no line break.
  const bool breaksLines = start.substr(0, start.size() / 2 * 2).find('\n') != std::string_view::npos;
  const auto counts = [breaksLines](const TUtf16Reading& reading) {
    return reading.Clean && (reading.LineBreaks > 0 || !breaksLines);
  };
  const TUtf16Reading little = ReadAsUtf16(start, true);
  const TUtf16Reading big = ReadAsUtf16(start, false);
  if (counts(little) && (!counts(big) || little.LineBreaks >= big.LineBreaks)) return "UTF-16LE";
  if (counts(big)) return "UTF-16BE";
  return nullptr;
}

}  // namespace lorvane
