#pragma once

#include <string>

#include "document/TableDocument.h"
#include "platform/IoStatus.h"
#include "platform/OutputSink.h"
#include "platform/Progress.h"

namespace lorvane {

// Writes every row in the document's row order: fields joined by the
// separator byte (none when it is 0), each row ended by the document's line
// break, the last row too. Missing fields are written as empty ones. The
// bytes go out in the file's own encoding, after its byte-order mark if it
// had one (see TDocumentEncoding).
//
// The rows go through one buffer of FileSize() + 1 bytes, flushed whenever
// the next field with its separator or line break would take it past
// FileSize() bytes, so an output no longer than the loaded file reaches the
// sink in a single write. Stops at the first write that fails.
// Throws std::bad_alloc when the buffer cannot be had.
//
// Reports the Writing phase in bytes, those put in the buffer and those
// handed on, out of twice FileSize(); the buffer goes to the sink in slices
// so that both go on during a long write. Once `progress` is cancelled it
// stops and says so; the sink may then hold part of the rows.
TIoStatus WriteRows(const TTableDocument& document, TOutputSink& sink, TProgress* progress = nullptr);

// Saves the rows to `path` safely (see TSafeFileWriter): the file at `path`
// is replaced only once all of the new contents are on disk, and on any
// failure or cancel it is left as it was, its temporary file removed, and
// the reason comes back.
TIoStatus SaveDocument(const TTableDocument& document, const std::string& path, TProgress* progress = nullptr);

}  // namespace lorvane
