#include "sort/RowSort.h"

#include "sort/ColumnRanks.h"

namespace lorvane {

namespace {

std::uint32_t RankOf(const TRowSortContext& context, const TOneRow* row) { return context.Ranks[row - context.FirstRow]; }

}  // namespace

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
  const std::uint32_t left = RankOf(context, (*context.RowOrder)[Index]);
  const std::uint32_t right = RankOf(context, static_cast<const TOneRow*>(Item));
  return (left > right) - (left < right);
}

void SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator) {
  if (document.RowCount() < 2) return;
  for (auto slot = keys.rbegin(); slot != keys.rend(); ++slot) {
    if (!slot->has_value()) continue;
    const TSortKey key = **slot;
    const std::vector<std::uint32_t> ranks = RankColumn(document.Rows(), key.Column, collator);
    TRowSortContext context{&document.RowOrder(), document.Rows().data(), ranks.data()};
    StableQuickSort(&context, document.RowOrder().size(), key.Ascending, GetRowItem, SetRowItem, CompareRowField,
                    key.Column);
  }
}

}  // namespace lorvane
