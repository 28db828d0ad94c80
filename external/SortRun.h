#pragma once

#include <span>
#include <string>

#include "document/TableDocument.h"
#include "io/UniqueFd.h"
#include "sort/KeyOrder.h"
#include "support/IoStatus.h"

namespace lorvane {

// One sorted run on disk, in one nameless temporary file, so that a merge
// takes one descriptor a run: for each row in turn its key record, then the
// row exactly as the writer writes it. The key record holds the row's length
// in bytes (eight bytes in the machine's order: a row's quoted fields may
// hold line breaks) and the run keys of its key fields (see WriteRun).
struct TSortRun {
  TUniqueFd File;
};

// Writes the rows of `document`, already sorted by `keys`, as a run in a
// new nameless file in `folder`, through a buffer of `bufferBytes`. A row's
// key record holds, after its length, per key, most significant first, the
// length of the row's run key (see TKeyOrder::RunKeys) as four bytes in
// the machine's order, then its bytes. Records are read back only by this
// program, on this machine. Throws TTextTooLong for a key field too long
// for a run key.
TIoStatus WriteRun(const TTableDocument& document, std::span<const TKeyOrder> keys, const std::string& folder,
                   std::size_t bufferBytes, TSortRun& run);

}  // namespace lorvane
