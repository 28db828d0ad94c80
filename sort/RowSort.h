#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "sort/BQuickSort.h"
#include "sort/ColumnRanks.h"
#include "sort/KeyOrder.h"
#include "sort/SortKey.h"
#include "support/Progress.h"

namespace lorvane {

// What the row callbacks reach through the sort's data handle: the part of
// the row order being sorted, and the current key column's ranks (see
// RankColumn), both by a row's place in file order and by its place in the
// sorted part as the pass began (which is what the sort's indexes count).
struct TRowSortContext {
  std::span<TOneRow*> Order;
  const TOneRow* FirstRow = nullptr;
  const std::uint32_t* RowRanks = nullptr;
  const TPackedRanks* PositionRanks = nullptr;
};

// Callbacks for StableQuickSort over a TRowSortContext. A null handle makes
// GetRowItem and SetRowItem return false and touch nothing.
bool GetRowItem(TItem& Item, void* Data, std::size_t Index);
bool SetRowItem(void*& Data, std::size_t Index, TItem Item);
// Compares the row at `Index` with row `Item` by the pass's ranks, which
// order them as the collator orders their texts in the pass's key column.
// The ranks already stand for that column, so `Param` goes unread.
std::int32_t CompareRowField(void* Data, std::size_t Index, TItem Item, std::int32_t Param);

// Sorts `order`, places in `rows`, by `keys`: one stable pass per key, from
// the last key to the first, so the first decides first and rows equal on
// every key keep the order they had. Each pass orders by its key's
// TKeyOrder. Every column must be below the rows' column count. Reports the
// Ranking and Sorting phase of each pass and marks both as steps; once
// `progress` is cancelled it stops and returns false, `order` part-way.
// Throws what RankColumn throws.
//
// With `kept` given, rows equal on every key to the row before them are
// then dropped (see KeepFirstOfEqualRows): the rows kept are the first
// `*kept` of `order`. That keeps every key's ranks until the end.
bool SortByPasses(const TRowTable& rows, std::span<TOneRow*> order, std::span<const TSortKey> keys,
                  const TCollator& collator, TProgress* progress = nullptr, std::size_t* kept = nullptr);

// The rows of `order`, the document's row order or a copy of it, that a
// sort moves: all of them but a header row, which stays first.
std::span<TOneRow*> RowsToSort(const TTableDocument& document, TRowOrder& order);

// The document's row order sorted by SortByPasses, a header row kept
// first; with `unique`, texts compare as the collator's ForDuplicates
// says, and of rows equal on every key only the first in the file stays (a
// header row is never dropped). Only reads the document, so others may
// read it meanwhile. Nothing once `progress` is cancelled.
std::optional<TRowOrder> SortedRowOrder(const TTableDocument& document, std::span<const TSortKey> keys,
                                        const TCollator& collator, TProgress* progress = nullptr, bool unique = false);

// Puts the document's rows in SortedRowOrder. Returns false, the order
// exactly as it was, when `progress` was cancelled; on a throw the order is
// as it was too.
bool SortRowOrder(TTableDocument& document, std::span<const TSortKey> keys, const TCollator& collator,
                  TProgress* progress = nullptr, bool unique = false);

// The same for the sort-key dialog's key list: its filled slots, first
// slot first; empty slots are skipped.
bool SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator,
                  TProgress* progress = nullptr);

}  // namespace lorvane
