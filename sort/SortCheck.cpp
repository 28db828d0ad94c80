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
    int sign = 0;
    for (std::size_t k = 0; k < keys.size() && sign == 0; ++k) {
      const std::uint32_t mine = ranks[k].Ranks[row];
      const std::uint32_t theirs = ranks[k].Ranks[above];
      sign = (mine > theirs) - (mine < theirs);
      if (!keys[k].Ascending) sign = -sign;
    }
    if (sign < 0 || (sign == 0 && unique)) return i;
  }
  return std::nullopt;
}

}  // namespace lorvane
