#pragma once

#include <string>

#include "document/QuoteMode.h"
#include "document/Separator.h"

namespace lorvane {

// How a file is to be read, besides which file: what the window's dialogs
// and lorvane-sort's options set, and what a load and a sort through runs
// take alike.
struct TLoadOptions {
  char SplitChar = DefaultSeparator;     // the field separator; NoSeparator: a line is one field
  TQuoteMode Quotes = TQuoteMode::Auto;  // whether quoted fields are read
  std::string EncodingName;              // as ICU names it; empty or "auto": decided for each file
  bool HasHeaderRow = false;             // the first row stays first, out of the sort
  // Whether the file is first tried with GuessedSeparators, one of which
  // then takes SplitChar's place where SplitChar leaves it one column.
  bool GuessSeparator = false;
};

}  // namespace lorvane
