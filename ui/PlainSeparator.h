#pragma once

#include <optional>
#include <string>

#include "document/QuoteMode.h"

namespace lorvane::ui {

// The separator to read the file at `path` with at once instead of
// `chosen`: a comma or a Tab that cuts each of the file's first rows into
// the same number of fields, two or more, where those rows hold no byte of
// `chosen`. Other separators (and files that hold `chosen` at all) are only
// offered after the load: a semicolon or a bar in a file of one column is
// as often text as a separator.
std::optional<char> PlainSeparator(const std::string& path, char chosen, TQuoteMode quotes);

}  // namespace lorvane::ui
