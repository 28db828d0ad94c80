#pragma once

#include <string>

#include "document/TableDocument.h"
#include "platform/IoStatus.h"
#include "platform/OutputSink.h"

namespace lorvane {

// Writes every row in the document's row order: fields joined by the
// separator byte (none when it is 0), each row ended by the document's line
// break, the last row too. Missing fields are written as empty ones.
//
// The rows go through one buffer of FileSize() + 1 bytes, flushed whenever
// the next field with its separator or line break would take it past
// FileSize() bytes, so an output no longer than the loaded file reaches the
// sink in a single write. Stops at the first write that fails.
// Throws std::bad_alloc when the buffer cannot be had.
TIoStatus WriteRows(const TTableDocument& document, TOutputSink& sink);

// Saves the rows to `path` safely (see TSafeFileWriter): the file at `path`
// is replaced only once all of the new contents are on disk, and on any
// failure it is left as it was and the reason comes back.
TIoStatus SaveDocument(const TTableDocument& document, const std::string& path);

}  // namespace lorvane
