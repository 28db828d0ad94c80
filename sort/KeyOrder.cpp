#include "sort/KeyOrder.h"

#include "sort/NumberRanks.h"

namespace lorvane {

std::string_view TRunKeys::OfRow(std::size_t row) const {
  if (!FKeys) return (*FRows)[row].Fields[FColumn];
  const std::uint32_t text = FKeys->TextOfRow[row];
  return {reinterpret_cast<const char*>(FKeys->Key(text)), FKeys->KeyLength(text)};
}

TKeyOrder::TKeyOrder(const TSortKey& key, const TCollator& collator)
    : FKey(key), FCollator(key.Kind == TKeyKind::Natural ? collator.WithDigitsByValue() : collator) {}

int TKeyOrder::Compare(std::string_view a, std::string_view b) const {
  return FKey.Kind == TKeyKind::Number ? CompareFieldNumbers(a, b) : FCollator.Compare(a, b);
}

TColumnRanks TKeyOrder::Rank(const TRowTable& rows, TProgress* progress) const {
  return FKey.Kind == TKeyKind::Number ? RankNumberColumn(rows, FKey.Column, progress)
                                       : RankColumn(rows, FKey.Column, FCollator, progress);
}

TRunKeys TKeyOrder::RunKeys(const TRowTable& rows) const {
  TRunKeys keys;
  keys.FRows = &rows;
  keys.FColumn = FKey.Column;
  if (FKey.Kind != TKeyKind::Number) {
    keys.FKeys = KeyColumn(rows, FKey.Column, FCollator);
    if (!keys.FKeys->AllKeyed) throw TTextTooLong(FCollator.Limits().MaxKeyedBytes, " through temporary runs");
  }
  return keys;
}

int TKeyOrder::CompareRunKeys(std::string_view a, std::string_view b) const {
  // Collation keys order their texts bytewise, a key before any longer one
  // it begins.
  if (FKey.Kind == TKeyKind::Number) return CompareFieldNumbers(a, b);
  return a.compare(b);
}

}  // namespace lorvane
