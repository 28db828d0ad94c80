#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane {

// Numbers the distinct texts of a column in order of first appearance: an
// open-addressing table of ids, since a column of a million rows is looked
// up a million times and mostly finds what it has seen before.
class TDistinctTexts {
 public:
  explicit TDistinctTexts(std::size_t expectedTexts);

  // The id of `text`, which must outlive this table; new texts get the next.
  std::uint32_t IdOf(std::string_view text);

  // Hands over the distinct texts, by id; the table is spent after this.
  std::vector<std::string_view> TakeTexts() { return std::move(FTexts); }

 private:
  void Grow();

  std::vector<std::uint32_t> FSlots;  // id + 1 of the text in each slot; 0 is empty
  std::vector<std::size_t> FHashes;   // by id
  std::vector<std::string_view> FTexts;
  std::size_t FMask = 0;
};

}  // namespace lorvane
