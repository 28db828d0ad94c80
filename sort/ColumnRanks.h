#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "collation/Collator.h"
#include "document/Common.h"
#include "support/Progress.h"

namespace lorvane {

// Ranks kept in as few bytes each as the largest needs. A sort pass reads
// them scattered all over, so a column of a few dozen cities at one byte a
// row stays in the processor's caches where four bytes a row would not.
class TPackedRanks {
 public:
  TPackedRanks(std::size_t count, std::uint32_t largest)
      : FWidth(largest <= UINT8_MAX    ? 1
               : largest <= UINT16_MAX ? 2
                                       : 4),
        FBytes(count * FWidth) {}

  void Set(std::size_t index, std::uint32_t rank) {
    switch (FWidth) {
      case 1: FBytes[index] = static_cast<std::uint8_t>(rank); break;
      case 2: {
        const auto narrow = static_cast<std::uint16_t>(rank);
        std::memcpy(&FBytes[index * 2], &narrow, 2);
        break;
      }
      default: std::memcpy(&FBytes[index * 4], &rank, 4); break;
    }
  }

  std::uint32_t operator[](std::size_t index) const {
    switch (FWidth) {
      case 1: return FBytes[index];
      case 2: {
        std::uint16_t rank;
        std::memcpy(&rank, &FBytes[index * 2], 2);
        return rank;
      }
      default: {
        std::uint32_t rank;
        std::memcpy(&rank, &FBytes[index * 4], 4);
        return rank;
      }
    }
  }

 private:
  std::size_t FWidth;
  TLargeVector<std::uint8_t> FBytes;
};

// The ranks of one column's texts, by row in file order, and the largest.
struct TColumnRanks {
  TLargeVector<std::uint32_t> Ranks;
  std::uint32_t Largest = 0;
};

// The collation keys of one column's distinct texts, and which of them
// each row holds.
struct TColumnKeys {
  TLargeVector<std::uint32_t> TextOfRow;  // by row in file order: the id of its text
  TLargeVector<std::uint8_t> Bytes;       // the keys of the texts, by id, back to back
  TLargeVector<std::size_t> Offsets;      // where each id's key starts, plus the end
  // Whether every text got a key. A text too long for one has an empty key
  // (see TCollator::AppendSortKey).
  bool AllKeyed = true;

  std::size_t KeyLength(std::uint32_t id) const { return Offsets[id + 1] - Offsets[id]; }
  bool Keyed(std::uint32_t id) const { return KeyLength(id) != 0; }
  const std::uint8_t* Key(std::uint32_t id) const { return Bytes.data() + Offsets[id]; }
};

// Real files repeat their values, so each distinct text of the column is
// collated once and every row just refers to it.
//
// Both report the Ranking phase of `column`, in rows looked at and then in
// distinct texts keyed (scaled to rows), out of twice the rows.

// The ICU collation key of each distinct text: keys compared bytewise order
// the texts as the collator does. Once `progress` is cancelled it stops and
// returns what it has.
TColumnKeys KeyColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator,
                      TProgress* progress = nullptr);

// Ranks the texts of one column: entry r is the rank of rows[r]'s field
// `column`, from 0 up. Two rows get the same rank exactly when the collator
// finds their texts equal, and a lower rank exactly when it orders that text
// first (see RankTexts). Once `progress` is cancelled it stops and returns no
// ranks. Throws TTextTooLong when a text to be ordered is longer than the
// collator can take, std::bad_alloc when memory runs out.
TColumnRanks RankColumn(const TRowTable& rows, std::int64_t column, const TCollator& collator,
                        TProgress* progress = nullptr);

}  // namespace lorvane
