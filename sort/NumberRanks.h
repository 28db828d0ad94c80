#pragma once

#include <cstdint>
#include <string_view>

#include "document/Common.h"
#include "sort/ColumnRanks.h"
#include "support/Progress.h"

namespace lorvane {

// The number a field starts with: optional blanks (space, tab), an optional
// sign, digits, and an optional decimal point with digits; at least one
// digit in all (".5" and "-0.25" are numbers, "1e3" is 1 followed by text).
// The digits are kept as they stand, so a number of any length compares
// exactly.
struct TFieldNumber {
  bool Present = false;
  bool Negative = false;      // never for a zero
  std::string_view Whole;     // the digits before the point, without leading zeros
  std::string_view Fraction;  // the digits after the point, without trailing zeros
};

// Reads the number at the start of `field`; Present is false when there is none.
TFieldNumber ReadFieldNumber(std::string_view field);

// Orders two fields by the numbers they start with: fields without a number
// are equal to each other and come first, then numbers by value (so "1",
// "01" and "+1.0" are equal, and "-0" equals "0"). Negative, zero or positive.
int CompareFieldNumbers(std::string_view a, std::string_view b);

// Ranks the fields of one column by CompareFieldNumbers: entry r is the rank
// of rows[r]'s field `column`, from 0 up; equal fields share a rank, and the
// fields without a number all take rank 0. Each distinct text is read once.
// Reports the Ranking phase; returns nothing once `progress` is cancelled.
TColumnRanks RankNumberColumn(const TRowTable& rows, std::int64_t column, TProgress* progress = nullptr);

}  // namespace lorvane
