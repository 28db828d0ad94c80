#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "collation/Collator.h"
#include "document/Common.h"
#include "support/LargeAllocator.h"

namespace lorvane {

// The ranks of a set of distinct texts: entry id is the rank of text id,
// from 0 up.
struct TTextRanks {
  TLargeVector<std::uint32_t> OfText;
  std::uint32_t Largest = 0;
};

// Told, now and then, what share of the texts has been keyed; false stops
// the ranking.
using TKeyingReport = std::function<bool(double share)>;

// Appends the ICU collation keys of `texts` to `keys` and their ends to
// `ends`, as TCollator::AppendSortKeys does, a batch of texts at a time;
// after each batch `keyed` is told how many texts have their keys, and
// false from it stops the work there and is returned.
bool AppendSortKeysInBatches(std::span<const std::string_view> texts, const TCollator& collator,
                             TLargeVector<std::uint8_t>& keys, TLargeVector<std::size_t>& ends,
                             const std::function<bool(std::size_t keyed)>& keyed);

// Ranks `texts` as `collator` orders them: two texts share a rank exactly
// when the collator finds them equal, and one ranks lower exactly when the
// collator orders it first. Texts of ASCII alone are ordered by a cheap key
// where the collator allows it (see TAsciiPrimaries), the rest by ICU's
// collation keys made on every processor, and the two merged by the
// collator. Returns nothing once `report` says stop. Throws TTextTooLong
// when a text to be ordered is longer than the collator can take,
// std::bad_alloc when memory runs out.
std::optional<TTextRanks> RankTexts(std::span<const std::string_view> texts, const TCollator& collator,
                                    const TKeyingReport& report);

// RankTexts for the fields of `column` of `rows`, each row's its own text:
// entry r is the rank of rows[r]'s field, with no list of the texts made.
std::optional<TTextRanks> RankColumnTexts(const TRowTable& rows, std::int64_t column, const TCollator& collator,
                                          const TKeyingReport& report);

}  // namespace lorvane
