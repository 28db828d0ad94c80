/*
 * Gives one sort key three ways to order its fields: comparing two texts, ranking a column in
 * memory, and making byte strings that can be compared without the texts. The constructor settles
 * the collator for the key's kind, and the methods then branch on how that kind reads fields.
 * Number and date fields share AppendValueKey in both Compare and RunKeys, while Rank goes through
 * separate ranking functions, so a change to one path must be matched in the other.
 */
#include "sort/KeyOrder.h"

#include "sort/DateValue.h"
#include "sort/KeyKinds.h"
#include "sort/NumberRanks.h"
#include "sort/ValueRanks.h"

namespace lorvane {

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// The collator of a key of `kind` in the sort's `collator`.
TCollator KindCollator(TKeyKind kind, const TCollator& collator) {
  // Number and date rows carry Sort, so they keep the sort's collator unchanged and later take
  // only its code page.
  switch (KeyKindRowOf(kind).Collation) {
    case TKindCollation::Sort: return collator;
    case TKindCollation::NumbersByValue: return collator.WithNumbersByValue();
    case TKindCollation::Names: return collator.ForNames(false);
    case TKindCollation::NamesSingleFirst: return collator.ForNames(true);
  }
  return collator;
}

}  // namespace

std::string_view TRunKeys::OfRow(std::size_t row) const {
  const std::uint32_t text = FKeys.TextOfRow[row];
  // The length is passed along because keys can hold zero bytes, as a number key's eight-byte
  // digit count does.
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
  // For "2" and "10" the digit counts 1 and 2 decide before any digit is compared, so 2 orders
  // first.
  return CompareRunKeys(keyA, keyB);
}

TColumnRanks TKeyOrder::Rank(const TRowTable& rows, TProgress* progress) const {
  switch (KeyKindRowOf(FKey.Kind).Reading) {
    case TFieldReading::Collated: return RankColumn(rows, FKey.Column, FCollator, progress);
    case TFieldReading::Number: return RankNumberColumn(rows, FKey.Column, FCollator.CodePage(), progress);
    case TFieldReading::Date: return RankDateColumn(rows, FKey.Column, FKey.Kind, FCollator.CodePage(), progress);
  }
  return {};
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
  switch (KeyKindRowOf(FKey.Kind).Reading) {
    case TFieldReading::Number: return AppendNumberKey(ReadFieldNumber(utf8.Of(text)), key);
    case TFieldReading::Date: return AppendDateKey(ReadFieldDate(utf8.Of(text), FKey.Kind), key);
    case TFieldReading::Collated: return;  // collated keys are the collator's
  }
}

// string_view compares bytes as unsigned, which the 0xff ending a negative number's key needs: it
// puts -1.5 before -1.
int TKeyOrder::CompareRunKeys(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

}  // namespace lorvane
