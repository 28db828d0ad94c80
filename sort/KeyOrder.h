#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collation/Collator.h"
#include "document/Common.h"
#include "sort/ColumnRanks.h"
#include "sort/FieldUtf8.h"
#include "sort/SortKey.h"
#include "support/Progress.h"

namespace lorvane {

// What a key orders each row of its column by once the rows' texts are out
// of reach, as in runs on disk: one byte string a row, the collation key of
// its field, or for a number or date key bytes that order its value (see
// AppendNumberKey, AppendDateKey). Lends from the key order that made it.
class TRunKeys {
 public:
  // The bytes of the row at place `row` of the rows, in file order.
  std::string_view OfRow(std::size_t row) const;

 private:
  friend class TKeyOrder;
  TColumnKeys FKeys;
};

// One sort key and all that its kind means: how it ranks its column's
// fields, how it compares two field texts, and the run keys that stand for
// the fields on disk and how two of those compare. All of them agree
// exactly, ascending: a field ranks below another exactly when Compare
// orders it first, and exactly when CompareRunKeys orders its run key
// first, so a sort by ranks in memory and a merge of runs put rows in the
// same order. The direction is the key's, for its caller to apply.
class TKeyOrder {
 public:
  // `collator` is the sort's; a natural order makes its own numeric copy,
  // a name key its copy for names.
  TKeyOrder(const TSortKey& key, const TCollator& collator);

  const TSortKey& Key() const { return FKey; }

  // Negative, zero or positive as field text `a` orders before, with or after `b`.
  int Compare(std::string_view a, std::string_view b) const;

  // The ranks of the fields of the key's column of `rows`, as RankColumn
  // gives them, reporting the Ranking phase; nothing once `progress` is
  // cancelled.
  TColumnRanks Rank(const TRowTable& rows, TProgress* progress = nullptr) const;

  // The run keys of the key's column of `rows`. Throws TTextTooLong for a
  // field too long for a collation key, which runs could not be merged by.
  TRunKeys RunKeys(const TRowTable& rows) const;

  // Negative, zero or positive as run key `a` orders before, with or after
  // `b`: run keys order bytewise, a key before any longer one it begins.
  static int CompareRunKeys(std::string_view a, std::string_view b);

 private:
  // Appends the run key of a number or date key's field `text`, read as
  // UTF-8 through `utf8`.
  void AppendValueKey(TFieldUtf8& utf8, std::string_view text, std::string& key) const;

  TSortKey FKey;
  TCollator FCollator;
};

}  // namespace lorvane
