#include "output/ResultWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/LargeAllocator.h"
#include "platform/SafeWrite.h"
#include "platform/TextConversion.h"

namespace lorvane {

namespace {

// Large enough that the calls cost nothing and the direct path to the disk
// stays open (a multiple of any block size), small enough that a save of a
// big file reports often and answers a cancel quickly.
constexpr std::size_t BytesPerWrite = std::size_t{32} << 20;
constexpr std::int64_t RowsPerReport = 1 << 16;

class TRowBuffer {
 public:
  TRowBuffer(TOutputSink& sink, std::int64_t fileSize, TProgress* progress)
      : FSink(sink),
        FFlushLimit(static_cast<std::size_t>(fileSize)),
        FBytes(FFlushLimit + 1),
        FProgress(progress) {}

  // Appends one field and the byte(s) that follow it.
  TIoStatus Put(const char* field, std::size_t length, const char* tail, std::size_t tailLength) {
    const std::size_t piece = length + tailLength;
    if (FUsed + piece > FFlushLimit) {
      if (TIoStatus status = Flush(); !status.Ok()) return status;
    }
    // Only a lone row that gains the line break its file lacked can be
    // larger than the whole buffer; it then gets a buffer of its own size.
    if (piece > FBytes.size()) FBytes = TLargeVector<char>(piece);
    std::memcpy(FBytes.data() + FUsed, field, length);
    std::memcpy(FBytes.data() + FUsed + length, tail, tailLength);
    FUsed += piece;
    FBuffered += static_cast<std::int64_t>(piece);
    return TIoStatus::Success();
  }

  TIoStatus Flush() {
    const std::size_t used = FUsed;
    FUsed = 0;
    for (std::size_t sent = 0; sent < used;) {
      const std::size_t slice = std::min(used - sent, BytesPerWrite);
      if (TIoStatus status = FSink.Write(FBytes.data() + sent, slice); !status.Ok()) return status;
      sent += slice;
      FWritten += static_cast<std::int64_t>(slice);
      if (!Advance(FProgress, Done())) return TIoStatus::Cancelled();
    }
    return TIoStatus::Success();
  }

  // Bytes buffered and bytes handed on, so far.
  std::int64_t Done() const { return FBuffered + FWritten; }

 private:
  TOutputSink& FSink;
  std::size_t FFlushLimit;
  TLargeVector<char> FBytes;
  std::size_t FUsed = 0;
  TProgress* FProgress;
  std::int64_t FBuffered = 0;
  std::int64_t FWritten = 0;
};

// Rows come in sorted order, so each one's row entry, field pointers and
// texts lie somewhere else in memory; asking for each a few rows before it
// is needed hides most of the wait.
constexpr std::size_t RowAhead = 24;
constexpr std::size_t FieldsAhead = 16;
constexpr std::size_t TextsAhead = 8;
constexpr std::size_t CacheLine = 64;

}  // namespace

TIoStatus WriteRows(const TTableDocument& document, TOutputSink& sink, TProgress* progress) {
  if (!BeginPhase(progress, TPhase::Writing, 2 * document.FileSize())) return TIoStatus::Cancelled();
  TEncodingSink encoded(sink, document.Encoding().Save);
  TRowBuffer buffer(encoded, document.FileSize(), progress);
  TProgressTicker ticker(progress, RowsPerReport);
  const char splitChar = document.SplitChar();
  const std::size_t splitLength = splitChar != '\0' ? 1 : 0;
  const std::string& lineBreak = document.LineBreak();
  const std::int64_t lastColumn = document.ColCount() - 1;
  const TRowOrder& order = document.RowOrder();
  for (std::size_t position = 0; position < order.size(); ++position) {
    // Written out here: GCC drops the prefetches of a helper function it
    // finds free of side effects.
    if (position + RowAhead < order.size()) __builtin_prefetch(order[position + RowAhead]);
    if (position + FieldsAhead < order.size()) __builtin_prefetch(order[position + FieldsAhead]->Fields);
    if (position + TextsAhead < order.size()) {
      const char* text = order[position + TextsAhead]->Fields[0];
      __builtin_prefetch(text);
      __builtin_prefetch(text + CacheLine);
    }
    const TOneRow* row = order[position];
    for (std::int64_t column = 0; column <= lastColumn; ++column) {
      const char* field = row->Fields[column];
      const TIoStatus status = column < lastColumn
                                   ? buffer.Put(field, std::strlen(field), &splitChar, splitLength)
                                   : buffer.Put(field, std::strlen(field), lineBreak.data(), lineBreak.size());
      if (!status.Ok()) return status;
    }
    if (!ticker.Tick(buffer.Done())) return TIoStatus::Cancelled();
  }
  return buffer.Flush();
}

TIoStatus SaveDocument(const TTableDocument& document, const std::string& path, TProgress* progress) {
  TSafeFileWriter file(path);
  if (TIoStatus status = file.Open(); !status.Ok()) return status;
  try {
    if (TIoStatus status = WriteRows(document, file, progress); !status.Ok()) return status;
  } catch (const std::bad_alloc&) {
    return TIoStatus::Failure(NotEnoughMemoryReason);
  }
  return file.Commit();
}

}  // namespace lorvane
