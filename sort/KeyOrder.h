#pragma once

#include <cstdint>
#include <string_view>

#include "collation/Collator.h"
#include "document/Common.h"
#include "sort/ColumnRanks.h"
#include "support/Progress.h"

namespace lorvane {

// What a key compares its fields as.
enum class TKeyKind {
  Text,     // the locale's collation
  Number,   // the number each field starts with (see ReadFieldNumber)
  Natural,  // the locale's collation with runs of digits compared by value
};

// How one key orders the fields of its column, ascending. Rank and Compare
// agree exactly: a field ranks below another exactly when Compare orders it
// first, so a sort by ranks in memory and a merge that compares texts put
// rows in the same order.
class TKeyOrder {
 public:
  // `collator` is the locale's; a natural order makes its own numeric copy.
  TKeyOrder(TKeyKind kind, const TCollator& collator);

  // Negative, zero or positive as field text `a` orders before, with or after `b`.
  int Compare(std::string_view a, std::string_view b) const;

  // The ranks of the fields of `column` of `rows`, as RankColumn gives them,
  // reporting the Ranking phase; nothing once `progress` is cancelled.
  TColumnRanks Rank(const TRowTable& rows, std::int64_t column, TProgress* progress = nullptr) const;

 private:
  TKeyKind FKind;
  TCollator FCollator;
};

}  // namespace lorvane
