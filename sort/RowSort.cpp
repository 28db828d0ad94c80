/*
 * Orders a table's rows by several keys, ranking each key's column and then running one stable
 * sort per key. Control passes from SortRowOrder to SortRowsOf, which leaves out a header row, and
 * on to SortByPasses, whose sort reaches rows and ranks through the three callbacks and a
 * TRowSortContext built anew for each pass. With a progress object the work is done on a copy that
 * enters the document only on success; without one, on the document's own order.
 */
#include "sort/RowSort.h"

#include <string>
#include <vector>

#include "sort/UniqueRows.h"

namespace lorvane {

namespace {

// Sorts `order`, the document's row order or a copy, by SortByPasses; with
// `unique`, the rows kept come first. How many rows `order` keeps, or
// nothing once cancelled.
std::optional<std::size_t> SortRowsOf(const TTableDocument& document, TRowOrder& order, std::span<const TSortKey> keys,
                                      const TCollator& collator, TProgress* progress, bool unique) {
  const std::span<TOneRow*> part = RowsToSort(document, order);
  const std::vector<TSortKey> sortKeys = KeysOfSort(keys, unique, document.ColCount());
  std::size_t kept = 0;
  if (!SortByPasses(document.Rows(), part, sortKeys, unique ? collator.ForDuplicates() : collator, progress,
                    unique ? &kept : nullptr)) {
    return std::nullopt;
  }
  // The part leaves out a header row, so the difference adds it back: of 10 rows with a header, 9
  // are sorted, and if 6 of those are kept the result is 7.
  return unique ? order.size() - part.size() + kept : order.size();
}

}  // namespace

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
  // The two sides are looked up differently because the sort passes an initial index for one and a
  // row pointer for the other. The index stays valid since the sort writes `Order` only after its
  // last comparison.
  const std::uint32_t left = (*context.PositionRanks)[Index];
  const std::uint32_t right = context.RowRanks[static_cast<const TOneRow*>(Item) - context.FirstRow];
  // Subtracting the ranks themselves would wrap, as they are unsigned.
  return (left > right) - (left < right);
}

bool SortByPasses(const TRowTable& rows, std::span<TOneRow*> order, std::span<const TSortKey> keys,
                  const TCollator& collator, TProgress* progress, std::size_t* kept) {
  if (kept != nullptr) *kept = order.size();
  // The sort returns false for fewer than two items, which would read as a cancel below.
  if (order.size() < 2) return true;
  const std::size_t count = order.size();
  // By key, least significant first, while repeated rows are to be found.
  std::vector<TColumnRanks> keptRanks;
  // Rows (2,1), (1,2), (1,1) become (2,1), (1,1), (1,2) by the second key, then (1,1), (1,2),
  // (2,1) by the first, whose ties keep the second key's order.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    const std::string pass = "sort column " + std::to_string(key->Column + 1);
    TColumnRanks passRanks = TKeyOrder(*key, collator).Rank(rows, progress);
    // The reference into `keptRanks` is used only within this pass, as the next emplace_back may
    // move the elements.
    const TColumnRanks& rowRanks = kept != nullptr ? keptRanks.emplace_back(std::move(passRanks)) : passRanks;
    if (Cancelled(progress)) return false;
    const TOneRow* firstRow = rows.data();
    TPackedRanks positionRanks(count, rowRanks.Largest);
    // Filled again in each pass, because the pass before has moved the rows.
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
  if (kept != nullptr) *kept = KeepFirstOfEqualRows(order, rows.data(), keptRanks);
  return true;
}

std::span<TOneRow*> RowsToSort(const TTableDocument& document, TRowOrder& order) {
  // An empty order has no header to skip, and a subspan from 1 would start past its end.
  const std::size_t header = document.HasHeaderRow() && !order.empty() ? 1 : 0;
  return std::span<TOneRow*>(order).subspan(header);
}

std::optional<TRowOrder> SortedRowOrder(const TTableDocument& document, std::span<const TSortKey> keys,
                                        const TCollator& collator, TProgress* progress, bool unique) {
  TRowOrder order = document.RowOrder();
  const std::optional<std::size_t> kept = SortRowsOf(document, order, keys, collator, progress, unique);
  if (!kept) return std::nullopt;
  order.resize(*kept);
  return order;
}

bool SortRowOrder(TTableDocument& document, std::span<const TSortKey> keys, const TCollator& collator,
                  TProgress* progress, bool unique) {
  // With nothing that can cancel, the passes may work in place and spare
  // the copy that undoing a cancel needs.
  if (progress == nullptr) {
    // Without progress nothing can cancel, so the count is there to dereference.
    document.KeepFirstRows(*SortRowsOf(document, document.RowOrder(), keys, collator, nullptr, unique));
    return true;
  }
  std::optional<TRowOrder> sorted = SortedRowOrder(document, keys, collator, progress, unique);
  if (!sorted) return false;
  document.SetRowOrder(std::move(*sorted));
  return true;
}

bool SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator, TProgress* progress) {
  return SortRowOrder(document, FilledKeys(keys), collator, progress);
}

}  // namespace lorvane
