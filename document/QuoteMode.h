#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/IoStatus.h"

namespace lorvane {

// Whether a field that starts with a double quote runs to its closing
// quote, as spreadsheets write CSV: Auto reads quotes in a file whose quoted
// fields are all well formed and that has at least one; On always, refusing
// a malformed one; Off never (every quote is an ordinary byte).
enum class TQuoteMode { Auto, On, Off };
// Every mode, in the order they are offered.
inline constexpr TQuoteMode QuoteModes[] = {TQuoteMode::Auto, TQuoteMode::On, TQuoteMode::Off};

inline constexpr char QuoteChar = '"';

// "auto", "on" or "off".
const char* QuoteModeName(TQuoteMode mode);
// The mode a name stands for, or nothing for an unknown name.
std::optional<TQuoteMode> ParseQuoteMode(std::string_view name);

// Where a quoted field is not well formed, counted in the file's text.
struct TQuoteFault {
  enum class TKind : std::uint8_t {
    None,
    Unclosed,        // no closing quote up to the end of the file
    TextAfterQuote,  // the closing quote is followed by neither a separator nor a line break
  };
  TKind Kind = TKind::None;
  std::int64_t Offset = 0;  // the opening quote (Unclosed) or the byte after the closing one
  std::int64_t Line = 0;    // counted from 1

  bool Found() const { return Kind != TKind::None; }
};

// One line of English for messages, such as "quoted field not closed
// (line 3, byte offset 41)".
std::string DescribeQuoteFault(const TQuoteFault& fault);

// A file refused for `fault` where quotes must be read: the one failure a
// load and a sort through runs report, with its line and byte offset.
TIoStatus QuoteFaultFailure(const TQuoteFault& fault);

}  // namespace lorvane
