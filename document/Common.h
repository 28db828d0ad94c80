#pragma once

// Types shared by the document, the sort, the writer and the window.

#include <cstdint>
#include <stdexcept>

#include "support/LargeAllocator.h"

namespace lorvane {

// The one zero-length text that every field missing from a short row reads
// as. It reads like any empty field and is never written.
extern const char EmptyField[1];

// One row of the table: where its first field's NUL-terminated text starts.
// The row table keeps where its other fields start (see TRowTable::Fields),
// so that a row costs 8 bytes and 4 a further field rather than a pointer a
// field.
struct TOneRow {
  const char* Start = nullptr;
};

// The texts of one row's columns: Fields[j] is the NUL-terminated text of
// column j. A view over the row table; it holds nothing of its own.
class TRowFields {
 public:
  // No field after the first starts where its row does, so offset 0 marks
  // a field missing from a short row.
  static constexpr std::uint32_t Missing = 0;

  TRowFields(const char* start, const std::uint32_t* offsets) : FStart(start), FOffsets(offsets) {}

  const char* operator[](std::int64_t column) const {
    if (column == 0) return FStart;
    const std::uint32_t offset = FOffsets[column - 1];
    return offset == Missing ? EmptyField : FStart + offset;
  }
  // Where the offsets lie, for asking for them ahead of use.
  const std::uint32_t* Offsets() const { return FOffsets; }

 private:
  const char* FStart;
  const std::uint32_t* FOffsets;
};

// A row that reaches 4 GiB past its start, which 32-bit offsets cannot
// place its fields in.
class TRowTooLong : public std::length_error {
 public:
  TRowTooLong() : std::length_error("a row is 4 GiB long or longer") {}
};

// The rows in file order: a start a row, and for each row the offsets of
// its fields after the first from that start, ColCount() - 1 of them, in
// one flat array.
class TRowTable {
 public:
  // Room for `rowCount` rows of `colCount` fields, to be set by SetRow.
  void Assign(std::size_t rowCount, std::int64_t colCount);
  // Sets the row at `index` from the pointers to its `ColCount()` field
  // texts, EmptyField for a missing one. Throws TRowTooLong where a field
  // starts 4 GiB or more past the first.
  void SetRow(std::size_t index, const char* const* fields);

  std::int64_t ColCount() const { return FColCount; }
  std::size_t size() const { return FRows.size(); }
  bool empty() const { return FRows.empty(); }
  const TOneRow* data() const { return FRows.data(); }
  TOneRow* data() { return FRows.data(); }
  const TOneRow& operator[](std::size_t row) const { return FRows[row]; }
  const TOneRow* begin() const { return FRows.data(); }
  const TOneRow* end() const { return FRows.data() + FRows.size(); }

  // The texts of the columns of `row`, one of this table's rows, or of the
  // row at place `row` in file order.
  TRowFields Fields(const TOneRow* row) const { return Fields(static_cast<std::size_t>(row - FRows.data())); }
  TRowFields Fields(std::size_t row) const {
    return TRowFields(FRows[row].Start, FOffsets.data() + row * OffsetsARow());
  }

 private:
  std::size_t OffsetsARow() const { return FColCount > 1 ? static_cast<std::size_t>(FColCount - 1) : 0; }

  TLargeVector<TOneRow> FRows;
  TLargeVector<std::uint32_t> FOffsets;
  std::int64_t FColCount = 0;
};

// References to the rows in the order they are shown, sorted and saved in.
using TRowOrder = TLargeVector<TOneRow*>;

}  // namespace lorvane
