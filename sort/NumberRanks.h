#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/Common.h"
#include "encoding/CodePage.h"
#include "sort/ColumnRanks.h"
#include "support/Progress.h"

namespace lorvane {

// The number a UTF-8 field starts with: optional blanks (space, tab), an
// optional sign, digits, and an optional decimal point with digits; at
// least one digit in all (".5" and "-0.25" are numbers, "1e3" is 1
// followed by text). Whole digits may be grouped by thousands separators,
// "," or the full-width "，", in groups of three after a first group of one
// to three ("1,234.50" is 1234.5; "1,23" is 1). Digits, signs and the point may be full-width
// ("－１２．５"), and a 万 or 亿 right after the digits multiplies by ten
// thousand or a hundred million ("1.2万" is 12000). The digits are kept in
// ASCII, so a number of any length compares exactly.
struct TFieldNumber {
  bool Present = false;
  bool Negative = false;  // never for a zero
  std::string Whole;      // the digits before the point, without leading zeros
  std::string Fraction;   // the digits after the point, without trailing zeros
  std::size_t End = 0;    // where in the field the number, with its 万 or 亿 and the blanks after it, ends
};

// Reads the number at the start of `field`; Present is false when there is none.
TFieldNumber ReadFieldNumber(std::string_view field);

// Whether `field` is a number as ReadFieldNumber reads one and nothing
// else but a percent sign: "1,234.50", "1.2万", "１２３", "7%", but not
// "1 Main St".
bool IsNumberAlone(std::string_view field);

// Numbers order thus: fields without a number are equal to each other and
// come first, then numbers by value (so "1", "01", "+1.0" and "１" are
// equal, and "-0" equals "0").

// Appends to `key` bytes that compared bytewise (shorter first on a common
// prefix) order numbers as above, and are equal exactly when the numbers
// are.
void AppendNumberKey(const TFieldNumber& number, std::string& key);

// Ranks the fields of one column, texts in `codePage`, by their numbers as
// above: entry r is the rank of rows[r]'s field `column`, from 0 up; equal
// fields share a rank, and the fields without a number all take rank 0.
// Each distinct text is read once. Reports the Ranking phase; returns
// nothing once `progress` is cancelled.
TColumnRanks RankNumberColumn(const TRowTable& rows, std::int64_t column, const TCodePage& codePage,
                              TProgress* progress = nullptr);

}  // namespace lorvane
