/*
 * Fills the row table: Assign sizes the rows and their one flat array of offsets, and SetRow then
 * stores each field as its distance from the row's start.
 */
#include "document/Common.h"

#include <limits>

namespace lorvane {

const char EmptyField[1] = {'\0'};

void TRowTable::Assign(std::size_t rowCount, std::int64_t colCount) {
  FColCount = colCount;
  FRows.resize(rowCount);
  std::size_t offsets = 0;
  // A wrapped product would leave an array too small for the places SetRow writes to.
  if (__builtin_mul_overflow(rowCount, OffsetsARow(), &offsets)) throw std::bad_alloc();
  FOffsets.resize(offsets);
}

void TRowTable::SetRow(std::size_t index, const char* const* fields) {
  const char* const start = fields[0];
  FRows[index].Start = start;
  std::uint32_t* offsets = FOffsets.data() + index * OffsetsARow();
  for (std::int64_t column = 1; column < FColCount; ++column) {
    const char* field = fields[column];
    // Compared by address, not by content: an empty field that is present keeps its own offset.
    if (field == EmptyField) {
      offsets[column - 1] = TRowFields::Missing;
      continue;
    }
    const auto offset = static_cast<std::size_t>(field - start);
    if (offset > std::numeric_limits<std::uint32_t>::max()) throw TRowTooLong();
    offsets[column - 1] = static_cast<std::uint32_t>(offset);
  }
}

}  // namespace lorvane
