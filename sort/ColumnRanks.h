#pragma once

#include <cstdint>
#include <vector>

#include "document/Common.h"
#include "platform/Collator.h"

namespace lorvane {

// Ranks the texts of one column: entry r is the rank of rows[r]'s field
// `column`. Two rows get the same rank exactly when the collator finds their
// texts equal, and a lower rank exactly when it orders that text first.
//
// Real files repeat their values, so each distinct text is collated once
// (through its collation key) and every row just takes its text's rank.
TLargeVector<std::uint32_t> RankColumn(const TRowTable& rows, std::int64_t column,
                                      const TCollator& collator);

}  // namespace lorvane
