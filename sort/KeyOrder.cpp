#include "sort/KeyOrder.h"

#include "sort/DateValue.h"
#include "sort/NumberRanks.h"
#include "sort/ValueRanks.h"

namespace lorvane {

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// The collator of a key of `kind` in the sort's `collator`.
TCollator KindCollator(TKeyKind kind, const TCollator& collator) {
  if (kind == TKeyKind::Natural) return collator.WithNumbersByValue();
  if (kind == TKeyKind::Name) return collator.ForNames();
  return collator;
}

}  // namespace

std::string_view TRunKeys::OfRow(std::size_t row) const {
  const std::uint32_t text = FKeys.TextOfRow[row];
  return {reinterpret_cast<const char*>(FKeys.Key(text)), FKeys.KeyLength(text)};
}

TKeyOrder::TKeyOrder(const TSortKey& key, const TCollator& collator)
    : FKey(key), FCollator(KindCollator(key.Kind, collator)) {}

int TKeyOrder::Compare(std::string_view a, std::string_view b) const {
  if (IsCollatedKind(FKey.Kind)) return FCollator.Compare(a, b);
  TFieldUtf8 utf8(FCollator.CodePage());
  std::string keyA;
  std::string keyB;
  AppendValueKey(utf8, a, keyA);
  AppendValueKey(utf8, b, keyB);
  return CompareRunKeys(keyA, keyB);
}

TColumnRanks TKeyOrder::Rank(const TRowTable& rows, TProgress* progress) const {
  if (FKey.Kind == TKeyKind::Number) return RankNumberColumn(rows, FKey.Column, FCollator.CodePage(), progress);
  if (IsDateKind(FKey.Kind)) return RankDateColumn(rows, FKey.Column, FKey.Kind, FCollator.CodePage(), progress);
  return RankColumn(rows, FKey.Column, FCollator, progress);
}

TRunKeys TKeyOrder::RunKeys(const TRowTable& rows) const {
  TRunKeys keys;
  if (IsCollatedKind(FKey.Kind)) {
    keys.FKeys = KeyColumn(rows, FKey.Column, FCollator);
    if (!keys.FKeys.AllKeyed) throw TTextTooLong(FCollator.Limits().MaxKeyedBytes, " through temporary runs");
  } else {
    TFieldUtf8 utf8(FCollator.CodePage());
    keys.FKeys = KeyColumnByValue(rows, FKey.Column,
                                  [&](std::string_view text, std::string& key) { AppendValueKey(utf8, text, key); });
  }
  return keys;
}

void TKeyOrder::AppendValueKey(TFieldUtf8& utf8, std::string_view text, std::string& key) const {
  if (FKey.Kind == TKeyKind::Number) {
    AppendNumberKey(ReadFieldNumber(utf8.Of(text)), key);
  } else {
    AppendDateKey(ReadFieldDate(utf8.Of(text), FKey.Kind), key);
  }
}

int TKeyOrder::CompareRunKeys(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

}  // namespace lorvane
