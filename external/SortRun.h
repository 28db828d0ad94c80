#pragma once

#include <string>

#include "document/TableDocument.h"
#include "external/RunOrder.h"
#include "io/UniqueFd.h"
#include "support/IoStatus.h"

namespace lorvane {

// One sorted run on disk, in one nameless temporary file, so that a merge
// takes one descriptor a run: for each row in turn its key record, then the
// row exactly as the writer writes it. The key record holds the row's length
// in bytes and its own (eight bytes each in the machine's order: a row's
// quoted fields may hold line breaks, and a wide table's key record is
// long), then what the run holds for each key (see WriteRun).
struct TSortRun {
  TUniqueFd File;
};

// Writes the rows of `document`, already sorted by `order`'s keys, as a run
// in a new nameless file in `folder`, through a buffer of `bufferBytes`. A
// row's key record holds, after the two lengths, per key, most significant
// first, the length of what the run holds for it, seven bits a byte (see
// TKeyReader), then those bytes: the field's run key or its text (see
// TRunOrder). Records are read back only by this program, on this machine.
// Throws TTextTooLong for a key field too long for a run key.
TIoStatus WriteRun(const TTableDocument& document, const TRunOrder& order, const std::string& folder,
                   std::size_t bufferBytes, TSortRun& run);

}  // namespace lorvane
