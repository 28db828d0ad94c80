/*
 * Ranks every key over the whole table, then compares each row with the one above it by those
 * ranks and stops at the first break. Neighbours are enough, since ranks order totally. Fewer than
 * two rows are in order.
 */
#include "sort/SortCheck.h"

#include <vector>

#include "sort/KeyOrder.h"

namespace lorvane {

std::optional<std::size_t> FirstDisorder(const TRowTable& rows, std::span<TOneRow* const> order,
                                         std::span<const TSortKey> keys, const TCollator& collator, bool unique,
                                         TProgress* progress) {
  std::vector<TColumnRanks> ranks;
  const TCollator compared = unique ? collator.ForDuplicates() : collator;
  for (const TSortKey& key : keys) {
    ranks.push_back(TKeyOrder(key, compared).Rank(rows, progress));
    if (Cancelled(progress)) return std::nullopt;
  }
  const TOneRow* firstRow = rows.data();
  for (std::size_t i = 1; i < order.size(); ++i) {
    const auto row = static_cast<std::size_t>(order[i] - firstRow);
    const auto above = static_cast<std::size_t>(order[i - 1] - firstRow);
    const int sign = CompareByKeys(keys, [&](std::size_t k) {
      const std::uint32_t mine = ranks[k].Ranks[row];
      const std::uint32_t theirs = ranks[k].Ranks[above];
      // Under a descending key, rank 2 below rank 5 gives -1 here, which CompareByKeys turns to 1:
      // in order.
      return (mine > theirs) - (mine < theirs);
    });
    if (IsOutOfOrder(sign, unique)) return i;
  }
  return std::nullopt;
}

}  // namespace lorvane
