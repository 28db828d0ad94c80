#include "sort/KeyOrder.h"

#include "sort/NumberRanks.h"

namespace lorvane {

TKeyOrder::TKeyOrder(TKeyKind kind, const TCollator& collator)
    : FKind(kind), FCollator(kind == TKeyKind::Natural ? collator.WithDigitsByValue() : collator) {}

int TKeyOrder::Compare(std::string_view a, std::string_view b) const {
  return FKind == TKeyKind::Number ? CompareFieldNumbers(a, b) : FCollator.Compare(a, b);
}

TColumnRanks TKeyOrder::Rank(const TRowTable& rows, std::int64_t column, TProgress* progress) const {
  return FKind == TKeyKind::Number ? RankNumberColumn(rows, column, progress)
                                   : RankColumn(rows, column, FCollator, progress);
}

}  // namespace lorvane
