#pragma once

#include <span>
#include <string>

#include "document/TableDocument.h"
#include "io/UniqueFd.h"
#include "sort/KeyOrder.h"
#include "support/IoStatus.h"

namespace lorvane {

// One sorted run on disk, in two nameless temporary files: its rows exactly
// as the writer writes them, and for each row, in the same order, a record
// of the row's length in bytes (eight bytes in the machine's order: a row's
// quoted fields may hold line breaks) and the run keys of its key fields
// (see WriteRun).
struct TSortRun {
  TUniqueFd Rows;
  TUniqueFd Keys;
};

// Writes the rows of `document`, already sorted by `keys`, as a run in a
// new nameless file pair in `folder`, through buffers of `bufferBytes`.
// A row's key record holds, after its length, per key, most significant
// first, the length of the row's run key (see TKeyOrder::RunKeys) as four
// bytes in the machine's order, then its bytes. Records are read back only
// by this program, on this machine. Throws TTextTooLong for a key field too
// long for a run key.
TIoStatus WriteRun(const TTableDocument& document, std::span<const TKeyOrder> keys, const std::string& folder,
                   std::size_t bufferBytes, TSortRun& run);

}  // namespace lorvane
