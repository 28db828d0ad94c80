#include "cli/QuotedName.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace lorvane {

namespace {

constexpr std::string_view SafePunctuation = "%+,-./:=@_";
constexpr std::string_view SpecialInDoubleQuotes = "$`\\\"!";

bool IsAsciiControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// One character of a name (or one byte that is none), and whether it is
// shown as escapes: ASCII and C1 controls (U+0080 to U+009F), on which
// terminals act, and bytes that are not UTF-8, which are no text to show.
struct TPiece {
  std::size_t Length = 1;
  bool Escaped = false;
};

TPiece PieceAt(std::string_view name, std::size_t at) {
  const auto byte = static_cast<unsigned char>(name[at]);
  if (byte < 0x80) return {1, IsAsciiControl(byte)};
  // Names are far shorter than the 2 GiB ICU's index can count.
  auto next = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(name.data()), next, static_cast<std::int32_t>(name.size()), c);
  return {static_cast<std::size_t>(next) - at, c < 0 || (c >= 0x80 && c <= 0x9f)};
}

bool HasEscapes(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const TPiece piece = PieceAt(name, i);
    if (piece.Escaped) return true;
    i += piece.Length;
  }
  return false;
}

bool NeedsQuoting(std::string_view name) {
  if (name.empty() || name.front() == '~' || name.front() == '#' || HasEscapes(name)) return true;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool safe = (byte >= 0x80) || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      SafePunctuation.find(c) != std::string_view::npos;
    if (!safe) return true;
  }
  return false;
}

void AppendEscape(unsigned char byte, std::string& out) {
  switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    }
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  if (!NeedsQuoting(name)) return std::string(name);
  const bool hasQuote = name.find('\'') != std::string_view::npos;
  if (hasQuote && !HasEscapes(name) && name.find_first_of(SpecialInDoubleQuotes) == std::string_view::npos) {
    return "\"" + std::string(name) + "\"";
  }
  // Runs of ordinary characters go inside '…', runs of escapes inside $'…'.
  std::string out;
  bool inQuotes = false;
  bool inEscapes = false;
  for (std::size_t i = 0; i < name.size();) {
    const TPiece piece = PieceAt(name, i);
    if (piece.Escaped) {
      if (inQuotes) out += '\'';
      if (!inEscapes) out += "$'";
      inQuotes = false;
      inEscapes = true;
      for (std::size_t j = 0; j < piece.Length; ++j) AppendEscape(static_cast<unsigned char>(name[i + j]), out);
      i += piece.Length;
      continue;
    }
    if (inEscapes) out += '\'';
    inEscapes = false;
    if (!inQuotes) out += '\'';
    inQuotes = true;
    if (name[i] == '\'') {
      out += "'\\''";
    } else {
      out.append(name, i, piece.Length);
    }
    i += piece.Length;
  }
  if (inQuotes || inEscapes) out += '\'';
  return out;
}

}  // namespace lorvane
