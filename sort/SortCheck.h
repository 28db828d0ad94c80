#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "collation/Collator.h"
#include "document/Common.h"
#include "sort/SortKey.h"
#include "support/Progress.h"

namespace lorvane {

// Where `order` (rows of `rows`) first breaks the order of `keys`, most
// significant first, each in its direction: the place of the first row that
// a sort would put before the row above it, or with `unique` also one equal
// to it on every key, texts compared as the collator's ForDuplicates says. Nothing when the rows are in order, and
// nothing once `progress` is cancelled (see Cancelled). Ranks every key (reporting its Ranking phase) and throws what
// ranking throws.
std::optional<std::size_t> FirstDisorder(const TRowTable& rows, std::span<TOneRow* const> order,
                                         std::span<const TSortKey> keys, const TCollator& collator, bool unique,
                                         TProgress* progress = nullptr);

}  // namespace lorvane
