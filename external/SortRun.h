#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "io/UniqueFd.h"
#include "sort/RowSort.h"
#include "support/IoStatus.h"

namespace lorvane {

// One sorted run on disk, in two nameless temporary files: its rows exactly
// as the writer writes them, and for each row, in the same order, a record
// of the row's length in bytes (eight bytes in the machine's order: a row's
// quoted fields may hold line breaks) and the collation keys of its key
// fields (see AppendKeyRecord).
struct TSortRun {
  TUniqueFd Rows;
  TUniqueFd Keys;
};

// A row's key record: per key, most significant first, the key's length as
// four bytes in the machine's order, then its bytes: the collation key of
// the field for a text or natural key, the field itself for a number key.
// Records are read back only by this program, on this machine.
void AppendKeyRecord(std::string& record, const std::uint8_t* key, std::uint32_t length);

// Writes the rows of `document`, already sorted by `keys`, as a run in a
// new nameless file pair in `folder`, through buffers of `bufferBytes`.
// Throws TTextTooLong for a key field too long for a collation key, which
// a merge of runs cannot order.
TIoStatus WriteRun(const TTableDocument& document, const std::vector<TSortKey>& keys, const TCollator& collator,
                   const std::string& folder, std::size_t bufferBytes, TSortRun& run);

}  // namespace lorvane
