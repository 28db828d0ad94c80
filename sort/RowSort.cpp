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

namespace {

// Runs the passes over `order`, a permutation of `rows`. Returns false when
// cancelled, leaving `order` part-way.
bool SortPasses(const TRowTable& rows, TRowOrder& order, const TKeyList& keys, const TCollator& collator,
                TPhaseLog* phases, TProgress* progress) {
  if (order.size() < 2) return true;
  for (auto slot = keys.rbegin(); slot != keys.rend(); ++slot) {
    if (!slot->has_value()) continue;
    const TSortKey key = **slot;
    const std::string pass = "sort column " + std::to_string(key.Column + 1);
    const TColumnRanks rowRanks = RankColumn(rows, key.Column, collator, progress);
    if (Cancelled(progress)) return false;
    const TOneRow* firstRow = rows.data();
    TPackedRanks positionRanks(order.size(), rowRanks.Largest);
    for (std::size_t i = 0; i < order.size(); ++i) positionRanks.Set(i, rowRanks.Ranks[order[i] - firstRow]);
    MarkPhase(phases, pass + ": rank texts");
    if (!BeginPhase(progress, TPhase::Sorting, static_cast<std::int64_t>(order.size()), key.Column)) return false;
    TRowSortContext context{&order, firstRow, rowRanks.Ranks.data(), &positionRanks};
    if (!StableQuickSort(&context, order.size(), key.Ascending, GetRowItem, SetRowItem, CompareRowField, key.Column,
                         progress)) {
      return false;
    }
    MarkPhase(phases, pass + ": order rows");
  }
  return true;
}

}  // namespace

std::optional<TRowOrder> SortedRowOrder(const TTableDocument& document, const TKeyList& keys,
                                        const TCollator& collator, TPhaseLog* phases, TProgress* progress) {
  TRowOrder order = document.RowOrder();
  if (!SortPasses(document.Rows(), order, keys, collator, phases, progress)) return std::nullopt;
  return order;
}

bool SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator, TPhaseLog* phases,
                  TProgress* progress) {
  // With nothing that can cancel, the passes may work in place and spare
  // the copy that undoing a cancel needs.
  if (progress == nullptr) return SortPasses(document.Rows(), document.RowOrder(), keys, collator, phases, nullptr);
  std::optional<TRowOrder> sorted = SortedRowOrder(document, keys, collator, phases, progress);
  if (!sorted) return false;
  document.RowOrder() = std::move(*sorted);
  return true;
}

}  // namespace lorvane
