#include "cli/QuotedName.h"

#include <cstdio>

namespace lorvane {

namespace {

constexpr std::string_view SafePunctuation = "%+,-./:=@_";
constexpr std::string_view SpecialInDoubleQuotes = "$`\\\"!";

bool IsAsciiControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

// The length of the C1 control character (U+0080 to U+009F in UTF-8) at
// `at`, or 0; terminals act on these as they do on ASCII controls.
std::size_t C1ControlLength(std::string_view name, std::size_t at) {
  const bool c1 = at + 1 < name.size() && static_cast<unsigned char>(name[at]) == 0xc2 &&
                  static_cast<unsigned char>(name[at + 1]) >= 0x80 && static_cast<unsigned char>(name[at + 1]) <= 0x9f;
  return c1 ? 2 : 0;
}

bool NeedsQuoting(std::string_view name) {
  if (name.empty() || name.front() == '~' || name.front() == '#') return true;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool safe = (byte >= 0x80) || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      SafePunctuation.find(c) != std::string_view::npos;
    if (!safe) return true;
  }
  return false;
}

bool HasControls(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsAsciiControl(static_cast<unsigned char>(name[i])) || C1ControlLength(name, i) > 0) return true;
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
  if (hasQuote && !HasControls(name) && name.find_first_of(SpecialInDoubleQuotes) == std::string_view::npos) {
    return "\"" + std::string(name) + "\"";
  }
  // Runs of ordinary characters go inside '…', runs of controls inside $'…'.
  std::string out;
  bool inQuotes = false;
  bool inEscapes = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const std::size_t c1 = C1ControlLength(name, i);
    if (IsAsciiControl(byte) || c1 > 0) {
      if (inQuotes) out += '\'';
      if (!inEscapes) out += "$'";
      inQuotes = false;
      inEscapes = true;
      AppendEscape(byte, out);
      if (c1 > 0) AppendEscape(static_cast<unsigned char>(name[++i]), out);
      continue;
    }
    if (inEscapes) out += '\'';
    inEscapes = false;
    if (!inQuotes) out += '\'';
    inQuotes = true;
    if (name[i] == '\'') {
      out += "'\\''";
    } else {
      out += name[i];
    }
  }
  if (inQuotes || inEscapes) out += '\'';
  return out;
}

}  // namespace lorvane
