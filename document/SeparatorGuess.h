#pragma once

#include <optional>
#include <string_view>

#include "document/QuoteMode.h"

namespace lorvane {

// The separators a file is tried with when the one chosen leaves it a
// single column, in the order they are offered.
inline constexpr char GuessedSeparators[] = {',', '\t', ';', '|'};

// When `current` leaves the first row of `text` one field: the first of
// GuessedSeparators that cuts each of its first rows into the same number
// of fields, two or more. `text` is the start of a file's text; `whole`
// says it is all of it, else a row that runs past its end is not looked
// at. Quoted fields count as one field where `quotes` reads them. The bar
// is tried only in a text of UTF-8, `textCodePage` as ICU names it: in
// double-byte encodings such as GBK and Big5 its byte is also the second
// byte of characters.
std::optional<char> GuessSeparator(std::string_view text, bool whole, char current, TQuoteMode quotes,
                                   std::string_view textCodePage);

// How much of a file's text GuessSeparator needs to see.
inline constexpr std::size_t GuessSampleBytes = std::size_t{64} << 10;

// The separator to read a file with at once instead of `chosen`: a comma
// or a Tab that cuts each of the file's first rows into the same number of
// fields, two or more, where those rows hold no byte of `chosen`. `start`
// is the start of the file's bytes before any decoding, GuessSampleBytes
// of them unless `whole` says it is all of the file. Other separators (and
// files that hold `chosen` at all) are only offered after the load: a
// semicolon or a bar in a file of one column is as often text as a
// separator.
std::optional<char> PlainSeparator(std::string_view start, bool whole, char chosen, TQuoteMode quotes);

}  // namespace lorvane
