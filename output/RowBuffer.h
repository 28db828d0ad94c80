#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "document/QuotedFields.h"
#include "io/OutputSink.h"
#include "support/LargeAllocator.h"
#include "support/Progress.h"

namespace lorvane {

// Large enough that the calls cost nothing and the direct path to the disk
// stays open (a multiple of any block size), small enough that a save of a
// big file reports often and answers a cancel quickly.
inline constexpr std::size_t BytesPerWrite = std::size_t{32} << 20;

// Gathers pieces of output and sends them to a sink in large writes: a
// piece that would take the buffer past its flush limit first sends what
// waits. The bytes reach the sink in the order they were put. With a
// progress, each slice sent advances it by the bytes buffered and sent.
class TRowBuffer {
 public:
  TRowBuffer(TOutputSink& sink, std::size_t flushLimit, TProgress* progress = nullptr)
      : FSink(sink), FFlushLimit(flushLimit), FBytes(FFlushLimit + 1), FProgress(progress) {}

  // Appends one field and the byte(s) that follow it.
  TIoStatus Put(const char* field, std::size_t length, const char* tail, std::size_t tailLength) {
    char* out = nullptr;
    if (TIoStatus status = Reserve(length + tailLength, out); !status.Ok()) return status;
    std::memcpy(out, field, length);
    std::memcpy(out + length, tail, tailLength);
    return TIoStatus::Success();
  }

  // Appends one field quoted, its quotes doubled, and the byte(s) that
  // follow it.
  TIoStatus PutQuoted(const char* field, std::size_t length, const char* tail, std::size_t tailLength) {
    char* out = nullptr;
    if (TIoStatus status = Reserve(WrittenFieldLength(field, length, true) + tailLength, out); !status.Ok()) {
      return status;
    }
    std::memcpy(WriteQuotedField(field, length, out), tail, tailLength);
    return TIoStatus::Success();
  }

  // Appends bytes gathered elsewhere, through as many flushes as they need:
  // they never make the buffer grow.
  TIoStatus PutBytes(const char* bytes, std::size_t size) {
    while (size > 0) {
      if (FUsed == FFlushLimit) {
        if (TIoStatus status = Flush(); !status.Ok()) return status;
      }
      const std::size_t piece = std::min(size, std::max<std::size_t>(FFlushLimit - FUsed, 1));
      char* out = nullptr;
      if (TIoStatus status = Reserve(piece, out); !status.Ok()) return status;
      std::memcpy(out, bytes, piece);
      bytes += piece;
      size -= piece;
    }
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

  // Makes room for a piece of `size` bytes at the end of the buffer, to be
  // written at `out`, and counts it as put.
  TIoStatus Reserve(std::size_t size, char*& out) {
    if (FUsed + size > FFlushLimit) {
      if (TIoStatus status = Flush(); !status.Ok()) return status;
    }
    // A field longer than a bounded buffer, or a lone row that gains the
    // line break its file lacked, gets a buffer of its own size.
    if (size > FBytes.size()) FBytes = TLargeVector<char>(size);
    out = FBytes.data() + FUsed;
    FUsed += size;
    FBuffered += static_cast<std::int64_t>(size);
    return TIoStatus::Success();
  }

 private:
  TOutputSink& FSink;
  std::size_t FFlushLimit;
  TLargeVector<char> FBytes;
  std::size_t FUsed = 0;
  TProgress* FProgress;
  std::int64_t FBuffered = 0;
  std::int64_t FWritten = 0;
};

// Pieces of output gathered in memory, as TRowBuffer takes them, to be put
// into one later.
class TStagedRows {
 public:
  TIoStatus Put(const char* field, std::size_t length, const char* tail, std::size_t tailLength) {
    FBytes.append(field, length).append(tail, tailLength);
    return TIoStatus::Success();
  }
  TIoStatus PutQuoted(const char* field, std::size_t length, const char* tail, std::size_t tailLength) {
    const std::size_t start = FBytes.size();
    FBytes.resize(start + WrittenFieldLength(field, length, true));
    WriteQuotedField(field, length, FBytes.data() + start);
    FBytes.append(tail, tailLength);
    return TIoStatus::Success();
  }
  TIoStatus Reserve(std::size_t size, char*& out) {
    const std::size_t start = FBytes.size();
    FBytes.resize(start + size);
    out = FBytes.data() + start;
    return TIoStatus::Success();
  }
  void Clear() { FBytes.clear(); }
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};

}  // namespace lorvane
