#include "output/ResultWriter.h"

#include <cstring>
#include <new>

#include "platform/LargeAllocator.h"
#include "platform/SafeWrite.h"

namespace lorvane {

namespace {

class TRowBuffer {
 public:
  TRowBuffer(TOutputSink& sink, std::int64_t fileSize)
      : FSink(sink),
        FFlushLimit(static_cast<std::size_t>(fileSize)),
        FBytes(FFlushLimit + 1) {}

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
    return TIoStatus::Success();
  }

  TIoStatus Flush() {
    if (FUsed == 0) return TIoStatus::Success();
    const std::size_t used = FUsed;
    FUsed = 0;
    return FSink.Write(FBytes.data(), used);
  }

 private:
  TOutputSink& FSink;
  std::size_t FFlushLimit;
  TLargeVector<char> FBytes;
  std::size_t FUsed = 0;
};

// Rows come in sorted order, so each one's row entry, field pointers and
// texts lie somewhere else in memory; asking for each a few rows before it
// is needed hides most of the wait.
constexpr std::size_t RowAhead = 24;
constexpr std::size_t FieldsAhead = 16;
constexpr std::size_t TextsAhead = 8;
constexpr std::size_t CacheLine = 64;

}  // namespace

TIoStatus WriteRows(const TTableDocument& document, TOutputSink& sink) {
  TRowBuffer buffer(sink, document.FileSize());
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
  }
  return buffer.Flush();
}

TIoStatus SaveDocument(const TTableDocument& document, const std::string& path) {
  TSafeFileWriter file(path);
  if (TIoStatus status = file.Open(); !status.Ok()) return status;
  try {
    if (TIoStatus status = WriteRows(document, file); !status.Ok()) return status;
  } catch (const std::bad_alloc&) {
    return TIoStatus::Failure(NotEnoughMemoryReason);
  }
  return file.Commit();
}

}  // namespace lorvane
