#include "sort/UniqueRows.h"

#include <algorithm>

namespace lorvane {

std::size_t KeepFirstOfEqualRows(std::span<TOneRow*> order, const TOneRow* firstRow,
                                 std::span<const TColumnRanks> ranks) {
  if (order.empty()) return 0;
  std::size_t kept = 1;
  for (std::size_t i = 1; i < order.size(); ++i) {
    const std::size_t row = static_cast<std::size_t>(order[i] - firstRow);
    const std::size_t previous = static_cast<std::size_t>(order[kept - 1] - firstRow);
    const bool same = std::all_of(ranks.begin(), ranks.end(),
                                  [&](const TColumnRanks& key) { return key.Ranks[row] == key.Ranks[previous]; });
    if (!same) {
      order[kept++] = order[i];
    } else if (order[i] < order[kept - 1]) {
      // The row earlier in the file stands for the group, wherever the
      // order before this sort had put it.
      order[kept - 1] = order[i];
    }
  }
  return kept;
}

}  // namespace lorvane
