#pragma once

// Types shared by the document, the sort, the writer and the window.

#include "support/LargeAllocator.h"

namespace lorvane {

// One row of the table: FColCount pointers to NUL-terminated field texts.
// The pointers live in one flat array owned by the document; a row only
// points at its own slice of it.
struct TOneRow {
  const char** Fields = nullptr;
};

// The rows in file order, and references to them in the order they are
// shown, sorted and saved in.
using TRowTable = TLargeVector<TOneRow>;
using TRowOrder = TLargeVector<TOneRow*>;

// The one zero-length text that every field missing from a short row points
// at. It reads like any empty field and is never written.
extern const char EmptyField[1];

}  // namespace lorvane
