#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "sort/BQuickSort.h"
#include "sort/ColumnRanks.h"
#include "sort/KeyOrder.h"

namespace lorvane {

// One sort key: a 0-based column, its direction and what its fields are
// compared as.
struct TSortKey {
  std::int32_t Column = 0;
  bool Ascending = true;
  TKeyKind Kind = TKeyKind::Text;
};

// One slot per key row, most significant first; a slot may be empty.
using TKeyList = std::vector<std::optional<TSortKey>>;

// The keys as slots, all filled: what a list of keys from the command line
// or a run's job sorts by.
TKeyList KeySlots(const std::vector<TSortKey>& keys);

// The first key whose column a table of `colCount` columns does not have,
// or nothing: every key is checked here before a sort.
std::optional<TSortKey> KeyBeyondColumns(const std::vector<TSortKey>& keys, std::int64_t colCount);

// What the row callbacks reach through the sort's data handle: the row
// order being sorted, and the current key column's ranks (see RankColumn),
// both by a row's place in file order and by its place in the row order as
// the pass began (which is what the sort's indexes count).
struct TRowSortContext {
  TRowOrder* RowOrder = nullptr;
  std::size_t First = 0;  // the place in the row order of the sort's index 0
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

// The document's row order sorted by the keys: one stable pass per filled
// slot, from the last slot to the first, so the first slot decides first and
// rows equal on every key keep the order they had. Each pass orders by its
// key's TKeyOrder. A document with a header row keeps it first and sorts
// the rows after it. Every column must be below the document's column
// count. Only reads the document, so others may read it meanwhile. Reports
// the Ranking and Sorting phase of each pass; once `progress` is cancelled
// it stops and returns nothing. Throws what RankColumn throws.
std::optional<TRowOrder> SortedRowOrder(const TTableDocument& document, const TKeyList& keys, const TCollator& collator,
                                        TPhaseLog* phases = nullptr, TProgress* progress = nullptr);

// Puts the document's rows in SortedRowOrder. Returns false, the order
// exactly as it was, when `progress` was cancelled; on a throw the order is
// as it was too.
bool SortRowOrder(TTableDocument& document, const TKeyList& keys, const TCollator& collator,
                  TPhaseLog* phases = nullptr, TProgress* progress = nullptr);

}  // namespace lorvane
