/*
 * Gives quote modes their names, reads the names back, and turns a fault in quoting into a message
 * and a failure.
 */
#include "document/QuoteMode.h"

namespace lorvane {

const char* QuoteModeName(TQuoteMode mode) {
  switch (mode) {
    case TQuoteMode::Auto: return "auto";
    case TQuoteMode::On: return "on";
    case TQuoteMode::Off: return "off";
  }
  // Reached only by a value that is none of the enumerators, which is then named as auto.
  return "auto";
}

std::optional<TQuoteMode> ParseQuoteMode(std::string_view name) {
  // Names are matched exactly, case included, against QuoteModeName, so a name is spelled in one
  // place only.
  for (const TQuoteMode mode : QuoteModes) {
    if (name == QuoteModeName(mode)) return mode;
  }
  return std::nullopt;
}

std::string DescribeQuoteFault(const TQuoteFault& fault) {
  const char* what = fault.Kind == TQuoteFault::TKind::Unclosed ? "quoted field not closed"
                                                                : "text after the closing quote of a field";
  return std::string(what) + " (line " + std::to_string(fault.Line) + ", byte offset " + std::to_string(fault.Offset) +
         ")";
}

TIoStatus QuoteFaultFailure(const TQuoteFault& fault) {
  // The line and offset go into the detail as numbers too, so that a caller need not parse the
  // message.
  TFailureDetail detail = FailureOf(TFailureKind::MalformedQuote);
  detail.ByteOffset = fault.Offset;
  detail.Line = fault.Line;
  return TIoStatus::Failure(DescribeQuoteFault(fault), detail);
}

}  // namespace lorvane
