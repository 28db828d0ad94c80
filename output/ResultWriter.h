#pragma once

#include <string>

#include "document/TableDocument.h"
#include "io/OutputSink.h"
#include "output/RowBuffer.h"
#include "support/IoStatus.h"
#include "support/Progress.h"

namespace lorvane {

// Writes every row in the document's row order: fields joined by the
// separator byte (none when it is 0), each row ended by the document's line
// break, the last row too. Missing fields are written as empty ones, and
// fields that were quoted in the file are quoted again, their quotes
// doubled. The bytes go out in the file's own encoding, after its byte-order
// mark if it had one (see TDocumentEncoding).
//
// The rows go through one buffer, flushed whenever the next piece would
// take it past its limit: `bufferBytes`, or FileSize() where that is less,
// so that an output no longer than a small file reaches the sink in a
// single write. The limit bounds the memory a save needs beside the
// document; the bytes written are the same whatever it is. Where the
// machine has two cores, every other share of rows is gathered on the
// second core meanwhile and put in after the one before it. Stops at the
// first write that fails. Throws std::bad_alloc when the buffer cannot be
// had.
//
// Reports the Writing phase in bytes, those put in the buffer and those
// handed on, out of twice FileSize(); the buffer goes to the sink in slices
// so that both go on during a long write. Once `progress` is cancelled it
// stops and says so; the sink may then hold part of the rows.
//
// SaveBufferBytes, what a save gathers before each write, is the least that
// still goes to the disk directly, past the page cache (see WriteDirect),
// and small beside a large file, which then needs no second copy of itself.
constexpr std::size_t SaveBufferBytes = std::size_t{8} << 20;
TIoStatus WriteRows(const TTableDocument& document, TOutputSink& sink, TProgress* progress = nullptr,
                    std::size_t bufferBytes = SaveBufferBytes);

// How many bytes WriteRows writes for `row`, before any conversion to the
// file's encoding.
std::uint64_t WrittenRowLength(const TTableDocument& document, const TOneRow* row);

// The bytes WriteRows writes for the row at `position` of the document's
// row order, before any conversion to the file's encoding.
std::string WrittenRow(const TTableDocument& document, std::size_t position);

// Puts the bytes WriteRows writes for the row at `position` of the
// document's row order into `buffer`, before any conversion.
TIoStatus PutRow(const TTableDocument& document, std::size_t position, TRowBuffer& buffer);

// Saves the rows to `path` safely (see TSafeFileWriter): the file at `path`
// is replaced only once all of the new contents are on disk, and on any
// failure or cancel it is left as it was, its temporary file removed, and
// the reason comes back. `bufferBytes` as for WriteRows.
TIoStatus SaveDocument(const TTableDocument& document, const std::string& path, TProgress* progress = nullptr,
                       std::size_t bufferBytes = SaveBufferBytes);

}  // namespace lorvane
