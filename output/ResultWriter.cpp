#include "output/ResultWriter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "encoding/TextConversion.h"
#include "io/SafeWrite.h"
#include "output/RowBuffer.h"
#include "support/ParallelFor.h"

namespace lorvane {

namespace {

// Rows are gathered in shares of this many, two at a time side by side
// where the machine has a second core: enough for a share to outweigh
// starting its thread, few enough that a cancel is seen within moments.
constexpr std::size_t RowsPerShare = std::size_t{1} << 15;

// Rows come in sorted order, so each one's row entry, field offsets and
// texts lie somewhere else in memory; asking for each a few rows before it
// is needed hides most of the wait.
constexpr std::size_t RowAhead = 24;
constexpr std::size_t FieldsAhead = 16;
constexpr std::size_t TextsAhead = 8;
constexpr std::size_t CacheLine = 64;

// Where the bytes of a row begin and end if they still lie as they were
// read, as most do, or nothing. A quoted field's text then stands between
// its opening quote and the NUL its closing quote became, with no "" in it
// (a quote in its text; reading "" moved the text), and its separator after
// that; an unquoted field is ended by the NUL its separator became. Every
// NUL in the span ends a field.
std::optional<std::pair<const char*, const char*>> RowAsRead(const TTableDocument& document, const TOneRow* row,
                                                             std::int64_t lastColumn, char splitChar) {
  const TRowFields fields = document.Fields(row);
  const char* begin = nullptr;
  const char* end = nullptr;
  bool quoted = false;
  for (std::int64_t column = 0; column <= lastColumn; ++column) {
    const bool wasQuoted = std::exchange(quoted, document.IsQuoted(row, column));
    if (column == 0) {
      begin = fields[0] - (quoted ? 1 : 0);
    } else {
      const char* separator = wasQuoted ? end + 1 : end;
      if (wasQuoted && *separator != splitChar) return std::nullopt;
      if (fields[column] != separator + (quoted ? 2 : 1)) return std::nullopt;
    }
    const std::size_t length = std::strlen(fields[column]);
    if (quoted && std::memchr(fields[column], QuoteChar, length) != nullptr) return std::nullopt;
    end = fields[column] + length;
  }
  return std::make_pair(begin, quoted ? end + 1 : end);
}

// Puts the rows at places [first, last) of the document's row order into
// `out` (a TRowBuffer or TStagedRows), in one copy each where its bytes lie
// as they were read, else field by field.
template <typename TOut>
TIoStatus PutRows(const TTableDocument& document, std::size_t first, std::size_t last, TOut& out) {
  const char splitChar = document.SplitChar();
  const std::size_t splitLength = splitChar != '\0' ? 1 : 0;
  const std::string& lineBreak = document.LineBreak();
  const std::int64_t lastColumn = document.ColCount() - 1;
  const TRowOrder& order = document.RowOrder();
  for (std::size_t position = first; position < last; ++position) {
    // Written out here: GCC drops the prefetches of a helper function it
    // finds free of side effects.
    if (position + RowAhead < last) __builtin_prefetch(order[position + RowAhead]);
    if (position + FieldsAhead < last) __builtin_prefetch(document.Fields(order[position + FieldsAhead]).Offsets());
    if (position + TextsAhead < last) {
      const char* text = order[position + TextsAhead]->Start;
      __builtin_prefetch(text);
      __builtin_prefetch(text + CacheLine);
    }
    const TOneRow* row = order[position];
    if (const auto span = RowAsRead(document, row, lastColumn, splitChar)) {
      const auto length = static_cast<std::size_t>(span->second - span->first);
      char* bytes = nullptr;
      if (TIoStatus status = out.Reserve(length + lineBreak.size(), bytes); !status.Ok()) return status;
      std::memcpy(bytes, span->first, length);
      // Each field but the last is ended by a NUL: the separator's, right
      // before the next field (and its opening quote), or a quoted field's
      // closing quote's, right before its separator; a quoted last field's
      // closing quote ends the row.
      const TRowFields fields = document.Fields(row);
      bool quoted = document.IsQuoted(row, 0);
      for (std::int64_t column = 1; column <= lastColumn; ++column) {
        const bool nextQuoted = document.IsQuoted(row, column);
        char* separator = bytes + (fields[column] - span->first) - (nextQuoted ? 2 : 1);
        if (quoted) {
          separator[-1] = QuoteChar;
        } else {
          *separator = splitChar;
        }
        quoted = nextQuoted;
      }
      if (quoted) bytes[length - 1] = QuoteChar;
      std::memcpy(bytes + length, lineBreak.data(), lineBreak.size());
      continue;
    }
    for (std::int64_t column = 0; column <= lastColumn; ++column) {
      const char* field = document.Fields(row)[column];
      const char* tail = column < lastColumn ? &splitChar : lineBreak.data();
      const std::size_t tailLength = column < lastColumn ? splitLength : lineBreak.size();
      const TIoStatus status = document.IsQuoted(row, column)
                                   ? out.PutQuoted(field, std::strlen(field), tail, tailLength)
                                   : out.Put(field, std::strlen(field), tail, tailLength);
      if (!status.Ok()) return status;
    }
  }
  return TIoStatus::Success();
}

}  // namespace

TIoStatus WriteRows(const TTableDocument& document, TOutputSink& sink, TProgress* progress, std::size_t bufferBytes) {
  if (!BeginPhase(progress, TPhase::Writing, 2 * document.FileSize())) return TIoStatus::Cancelled();
  TEncodingSink encoded(sink, document.Encoding().Save);
  const auto fileSize = static_cast<std::size_t>(document.FileSize());
  TRowBuffer buffer(encoded, std::min(bufferBytes, fileSize), progress);
  const std::size_t rows = document.RowOrder().size();
  const bool sideBySide = ProcessorCount() > 1 && rows > RowsPerShare;
  TStagedRows staged;
  for (std::size_t start = 0; start < rows;) {
    const std::size_t middle = std::min(start + RowsPerShare, rows);
    const std::size_t end = sideBySide ? std::min(middle + RowsPerShare, rows) : middle;
    // The next share is gathered on the other core meanwhile (or after
    // this one where no thread can be started), and put after this one.
    TIoStatus status = TIoStatus::Success();
    TIoStatus gathered = TIoStatus::Success();
    ParallelFor(end > middle ? 2 : 1, [&](std::size_t share) {
      if (share == 0) {
        status = PutRows(document, start, middle, buffer);
      } else {
        staged.Clear();
        gathered = PutRows(document, middle, end, staged);
      }
    });
    if (status.Ok() && end > middle) {
      status = gathered.Ok() ? buffer.PutBytes(staged.Bytes().data(), staged.Bytes().size()) : gathered;
    }
    if (!status.Ok()) return status;
    if (!Advance(progress, buffer.Done())) return TIoStatus::Cancelled();
    start = end;
  }
  if (TIoStatus status = buffer.Flush(); !status.Ok()) return status;
  return encoded.WriteMark();
}

std::uint64_t WrittenRowLength(const TTableDocument& document, const TOneRow* row) {
  std::uint64_t length = document.LineBreak().size();
  if (document.SplitChar() != '\0') length += static_cast<std::uint64_t>(document.ColCount() - 1);
  for (std::int64_t column = 0; column < document.ColCount(); ++column) {
    const char* field = document.Fields(row)[column];
    length += WrittenFieldLength(field, std::strlen(field), document.IsQuoted(row, column));
  }
  return length;
}

std::string WrittenRow(const TTableDocument& document, std::size_t position) {
  TStagedRows row;
  // Rows put in memory never fail.
  static_cast<void>(PutRows(document, position, position + 1, row));
  return row.Bytes();
}

TIoStatus PutRow(const TTableDocument& document, std::size_t position, TRowBuffer& buffer) {
  return PutRows(document, position, position + 1, buffer);
}

TIoStatus SaveDocument(const TTableDocument& document, const std::string& path, TProgress* progress,
                       std::size_t bufferBytes) {
  TSafeFileWriter file(path);
  if (TIoStatus status = file.Open(); !status.Ok()) return status;
  try {
    if (TIoStatus status = WriteRows(document, file, progress, bufferBytes); !status.Ok()) return status;
  } catch (const std::bad_alloc&) {
    return TIoStatus::NotEnoughMemory();
  }
  return file.Commit();
}

}  // namespace lorvane
