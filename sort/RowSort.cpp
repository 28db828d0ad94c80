#include "sort/RowSort.h"

#include <string>

namespace lorvane {

bool GetRowItem(TItem& Item, void* Data, std::size_t Index) {
  if (Data == nullptr) return false;
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  Item = (*context.RowOrder)[context.First + Index];
  return true;
}

bool SetRowItem(void*& Data, std::size_t Index, TItem Item) {
  if (Data == nullptr) return false;
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  (*context.RowOrder)[context.First + Index] = static_cast<TOneRow*>(Item);
  return true;
}

std::int32_t CompareRowField(void* Data, std::size_t Index, TItem Item, std::int32_t /*Param*/) {
  const auto& context = *static_cast<const TRowSortContext*>(Data);
  const std::uint32_t left = (*context.PositionRanks)[Index];
  const std::uint32_t right = context.RowRanks[static_cast<const TOneRow*>(Item) - context.FirstRow];
  return (left > right) - (left < right);
}

namespace {

// Runs the passes over `order`, a permutation of `rows`, from place `first`
// on (the places before it stay). Returns false when cancelled, leaving
// `order` part-way.
bool SortPasses(const TRowTable& rows, TRowOrder& order, std::size_t first, const TKeyList& keys,
                const TCollator& collator, TPhaseLog* phases, TProgress* progress) {
  if (order.size() < first + 2) return true;
  const std::size_t count = order.size() - first;
  for (auto slot = keys.rbegin(); slot != keys.rend(); ++slot) {
    if (!slot->has_value()) continue;
    const TSortKey key = **slot;
    const std::string pass = "sort column " + std::to_string(key.Column + 1);
    const TColumnRanks rowRanks = TKeyOrder(key.Kind, collator).Rank(rows, key.Column, progress);
    if (Cancelled(progress)) return false;
    const TOneRow* firstRow = rows.data();
    TPackedRanks positionRanks(count, rowRanks.Largest);
    for (std::size_t i = 0; i < count; ++i) positionRanks.Set(i, rowRanks.Ranks[order[first + i] - firstRow]);
    MarkPhase(phases, pass + ": rank texts");
    if (!BeginPhase(progress, TPhase::Sorting, static_cast<std::int64_t>(count), key.Column)) return false;
    TRowSortContext context{&order, first, firstRow, rowRanks.Ranks.data(), &positionRanks};
    if (!StableQuickSort<GetRowItem, SetRowItem, CompareRowField>(&context, count, key.Ascending, key.Column,
                                                                  progress)) {
      return false;
    }
    MarkPhase(phases, pass + ": order rows");
  }
  return true;
}

// The first place in the row order that a sort moves: a header row stays.
std::size_t FirstSorted(const TTableDocument& document) { return document.HasHeaderRow() ? 1 : 0; }

}  // namespace

TKeyList KeySlots(const std::vector<TSortKey>& keys) { return TKeyList(keys.begin(), keys.end()); }

std::optional<TSortKey> KeyBeyondColumns(const std::vector<TSortKey>& keys, std::int64_t colCount) {
  for (const TSortKey& key : keys) {
    if (key.Column >= colCount) return key;
  }
  return std::nullopt;
}

std::optional<TRowOrder> SortedRowOrder(const TTableDocument& document, const TKeyList& keys, const TCollator& collator,
                                        TPhaseLog* phases, TProgress* progress) {
  TRowOrder order = document.RowOrder();
  if (!SortPasses(document.Rows(), order, FirstSorted(document), keys, collator, phases, progress)) {
    return std::nullopt;
  }
  return order;
}

bool SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator, TPhaseLog* phases,
                  TProgress* progress) {
  // With nothing that can cancel, the passes may work in place and spare
  // the copy that undoing a cancel needs.
  if (progress == nullptr) {
    return SortPasses(document.Rows(), document.RowOrder(), FirstSorted(document), keys, collator, phases, nullptr);
  }
  std::optional<TRowOrder> sorted = SortedRowOrder(document, keys, collator, phases, progress);
  if (!sorted) return false;
  document.RowOrder() = std::move(*sorted);
  return true;
}

}  // namespace lorvane
