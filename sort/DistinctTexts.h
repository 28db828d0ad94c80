#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Common.h"
#include "support/LargeAllocator.h"
#include "support/Progress.h"

namespace lorvane {

// Numbers the distinct texts of a column in order of first appearance: an
// open-addressing table of ids, since a column of a million rows is looked
// up a million times. Each slot keeps part of its text's hash beside the id,
// so that a probe past other texts touches nothing but the slots; on a
// column of mostly distinct values that is most probes.
class TDistinctTexts {
 public:
  explicit TDistinctTexts(std::size_t expectedTexts);

  // The id of `text`, which must outlive this table; new texts get the next.
  std::uint32_t IdOf(std::string_view text) { return IdOf(text, Hash(text)); }
  // The same, for a text whose Hash is known.
  std::uint32_t IdOf(std::string_view text, std::size_t hash);

  static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
  // Asks for the slot where a text of `hash` is looked for, ahead of IdOf:
  // in a table larger than the caches, each lookup would wait for memory.
  void Prefetch(std::size_t hash) const { __builtin_prefetch(&FSlots[hash & FMask]); }

  // How many distinct texts have been seen.
  std::size_t Count() const { return FTexts.size(); }

  // Makes room for `texts` distinct texts in all, at once rather than by
  // doubling, when a column proves to be mostly distinct.
  void Expect(std::size_t texts);

  // Hands over the distinct texts, by id; the table is spent after this.
  TLargeVector<std::string_view> TakeTexts() { return std::move(FTexts); }

 private:
  struct TSlot {
    std::uint32_t Id = 0;   // id + 1 of the text here; 0 is empty
    std::uint32_t Tag = 0;  // the high half of its hash
  };

  void Rehash(std::size_t slots);

  TLargeVector<TSlot> FSlots;
  TLargeVector<std::string_view> FTexts;
  std::size_t FMask = 0;
};

// A column's texts by id, and the id of each row's text. The texts are
// distinct, except in a column whose first rows repeat no value at all:
// there each row is its own text, and equal texts are left to whoever
// orders them to find equal.
struct TColumnTexts {
  TLargeVector<std::uint32_t> TextOfRow;
  TLargeVector<std::string_view> Texts;
  // Each row is its own text, its id its place, and neither list is made:
  // the caller reads the texts from the rows (see TRowTexts::Lent).
  bool OneTextARow = false;
};

// Whether a column whose rows are each their own text comes with its
// texts listed, or lent: OneTextARow and no lists, which would take 20
// bytes a row.
enum class TRowTexts { Listed, Lent };

// Numbers the texts of `column`, a row at a time, advancing `progress` (in a
// phase begun by the caller) to the rows looked at; nothing once it is
// cancelled. Throws std::bad_alloc for more rows than 32-bit ids count.
std::optional<TColumnTexts> CollectColumnTexts(const TRowTable& rows, std::int64_t column, TProgress* progress,
                                               TRowTexts rowTexts = TRowTexts::Listed);

}  // namespace lorvane
