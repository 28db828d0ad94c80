#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "collation/Collator.h"
#include "document/Common.h"
#include "sort/KeyOrder.h"
#include "sort/SortKey.h"

namespace lorvane {

// What a run holds for each sort key of its rows, and how a merge compares
// it. The leading keys, which decide most comparisons, are held as run keys
// (see TKeyOrder::RunKeys), made once for a run and compared bytewise. A
// later key is reached only for rows equal on every key before it, so it is
// held as the field's text and compared as its kind compares texts: a table
// sorted by its many columns collates only the few fields that decide.
class TRunOrder {
 public:
  // `keys` most significant first, their texts compared by `collator`.
  TRunOrder(std::span<const TSortKey> keys, const TCollator& collator);

  std::size_t size() const { return FKeys.size(); }
  const TSortKey& Key(std::size_t k) const { return FKeys[k]; }
  // How many leading keys are held as run keys rather than as texts.
  std::size_t KeyedCount() const { return FKeyed.size(); }
  bool Keyed(std::size_t k) const { return k < FKeyed.size(); }

  // The run keys of the keyed keys' columns of `rows`, most significant
  // first. Throws TTextTooLong for a field too long for one.
  std::vector<TRunKeys> RunKeys(const TRowTable& rows) const;

  // Negative, zero or positive as what a run holds for key `k`, `a`, orders
  // before, with or after `b`, ascending.
  int Compare(std::size_t k, std::string_view a, std::string_view b) const;
  // The same for two texts of key `k`'s column.
  int CompareTexts(std::size_t k, std::string_view a, std::string_view b) const;

 private:
  std::vector<TSortKey> FKeys;
  std::vector<TKeyOrder> FKeyed;  // of the leading keys
  std::vector<TKeyOrder> FKinds;  // one for each kind of the later keys, which is all their order needs
};

}  // namespace lorvane
