#include "sort/RowSort.h"

#include <string>


namespace lorvane {

bool GetRowItem(TItem& Item, void* Data, std::size_t Index) {
  if (Data == nullptr) return false;
  Item = (*static_cast<TRowSortContext*>(Data)->RowOrder)[Index];
  return true;
}

bool SetRowItem(void*& Data, std::size_t Index, TItem Item) {
  if (Data == nullptr) return false;
  (*static_cast<TRowSortContext*>(Data)->RowOrder)[Index] = static_cast<TOneRow*>(Item);
  return true;
}

std::int32_t CompareRowField(void* Data, std::size_t Index, TItem Item, std::int32_t /*Param*/) {
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  const std::uint32_t left = (*context.PositionRanks)[Index];
  const std::uint32_t right = context.RowRanks[static_cast<const TOneRow*>(Item) - context.FirstRow];
  return (left > right) - (left < right);
}

void SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator, TPhaseLog* phases) {
  if (document.RowCount() < 2) return;
  for (auto slot = keys.rbegin(); slot != keys.rend(); ++slot) {
    if (!slot->has_value()) continue;
    const TSortKey key = **slot;
    const std::string pass = "sort column " + std::to_string(key.Column + 1);
    const TColumnRanks rowRanks = RankColumn(document.Rows(), key.Column, collator);
    TRowOrder& order = document.RowOrder();
    const TOneRow* firstRow = document.Rows().data();
    TPackedRanks positionRanks(order.size(), rowRanks.Largest);
    for (std::size_t i = 0; i < order.size(); ++i) positionRanks.Set(i, rowRanks.Ranks[order[i] - firstRow]);
    MarkPhase(phases, pass + ": rank texts");
    TRowSortContext context{&order, firstRow, rowRanks.Ranks.data(), &positionRanks};
    StableQuickSort(&context, document.RowOrder().size(), key.Ascending, GetRowItem, SetRowItem, CompareRowField,
                    key.Column);
    MarkPhase(phases, pass + ": order rows");
  }
}

}  // namespace lorvane
