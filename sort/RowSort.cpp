#include "sort/RowSort.h"

#include <string>

namespace lorvane {

bool GetRowItem(TItem& Item, void* Data, std::size_t Index) {
  if (Data == nullptr) return false;
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  Item = context.Order[Index];
  return true;
}

bool SetRowItem(void*& Data, std::size_t Index, TItem Item) {
  if (Data == nullptr) return false;
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  context.Order[Index] = static_cast<TOneRow*>(Item);
  return true;
}

std::int32_t CompareRowField(void* Data, std::size_t Index, TItem Item, std::int32_t /*Param*/) {
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  const std::uint32_t left = (*context.PositionRanks)[Index];
  const std::uint32_t right = context.RowRanks[static_cast<const TOneRow*>(Item) - context.FirstRow];
  return (left > right) - (left < right);
}

bool SortByPasses(const TRowTable& rows, std::span<TOneRow*> order, std::span<const TSortKey> keys,
                  const TCollator& collator, TProgress* progress) {
  if (order.size() < 2) return true;
  const std::size_t count = order.size();
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    const std::string pass = "sort column " + std::to_string(key->Column + 1);
    const TColumnRanks rowRanks = TKeyOrder(*key, collator).Rank(rows, progress);
    if (Cancelled(progress)) return false;
    const TOneRow* firstRow = rows.data();
    TPackedRanks positionRanks(count, rowRanks.Largest);
    for (std::size_t i = 0; i < count; ++i) positionRanks.Set(i, rowRanks.Ranks[order[i] - firstRow]);
    MarkStep(progress, pass + ": rank texts");
    if (!BeginPhase(progress, TPhase::Sorting, static_cast<std::int64_t>(count), key->Column)) return false;
    TRowSortContext context{order, firstRow, rowRanks.Ranks.data(), &positionRanks};
    if (!StableQuickSort<GetRowItem, SetRowItem, CompareRowField>(&context, count, key->Ascending, key->Column,
                                                                  progress)) {
      return false;
    }
    MarkStep(progress, pass + ": order rows");
  }
  return true;
}

std::span<TOneRow*> RowsToSort(const TTableDocument& document, TRowOrder& order) {
  const std::size_t header = document.HasHeaderRow() && !order.empty() ? 1 : 0;
  return std::span<TOneRow*>(order).subspan(header);
}

std::optional<TRowOrder> SortedRowOrder(const TTableDocument& document, std::span<const TSortKey> keys,
                                        const TCollator& collator, TProgress* progress) {
  TRowOrder order = document.RowOrder();
  if (!SortByPasses(document.Rows(), RowsToSort(document, order), keys, collator, progress)) {
    return std::nullopt;
  }
  return order;
}

bool SortRowOrder(TTableDocument& document, std::span<const TSortKey> keys, const TCollator& collator,
                  TProgress* progress) {
  // With nothing that can cancel, the passes may work in place and spare
  // the copy that undoing a cancel needs.
  if (progress == nullptr) {
    return SortByPasses(document.Rows(), RowsToSort(document, document.RowOrder()), keys, collator, nullptr);
  }
  std::optional<TRowOrder> sorted = SortedRowOrder(document, keys, collator, progress);
  if (!sorted) return false;
  document.RowOrder() = std::move(*sorted);
  return true;
}

bool SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator, TProgress* progress) {
  return SortRowOrder(document, FilledKeys(keys), collator, progress);
}

}  // namespace lorvane
