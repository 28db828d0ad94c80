/*
 * Readies a file's text for reading at offsets, either in place or from a converted copy. The
 * encoding is decided first, and the byte order mark is kept aside for saving. A text that can be
 * split bytewise is then only pointed at, past its mark, while any other is streamed block by
 * block into an unnamed UTF-8 file.
 */
#include "external/RunText.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "encoding/EncodingNames.h"
#include "encoding/FileEncoding.h"
#include "encoding/TextConversion.h"
#include "io/FdSink.h"
#include "io/FileRead.h"
#include "io/TempFile.h"

namespace lorvane {

namespace {

constexpr std::size_t ConvertBlock = std::size_t{1} << 20;

}  // namespace

TIoStatus MakeRunText(int fd, std::int64_t size, const TEncodingRequest& request, char splitChar,
                      const std::string& folder, TRunText& text, bool& temporaryFault) {
  temporaryFault = false;
  text = TRunText();
  const TEncodingDecision decision = DecideFileEncoding(fd, size, request, splitChar);
  if (!decision.Error.empty()) return TIoStatus::Failure(decision.Error, decision.ErrorDetail);

  const auto markLength = static_cast<std::int64_t>(decision.MarkLength);
  text.Encoding.Name = decision.Name;
  text.Encoding.Source = decision.Source;
  text.Encoding.Save.Mark.resize(decision.MarkLength);
  std::size_t got = 0;
  if (TIoStatus status = ReadAt(fd, 0, text.Encoding.Save.Mark.data(), decision.MarkLength, got); !status.Ok()) {
    return status;
  }
  // Nothing is copied here: the text borrows the caller's descriptor, which must stay open as long
  // as the text is read.
  if (decision.SplitsBytewise) {
    text.Encoding.TextCodePage = decision.Name;
    text.Fd = fd;
    text.Offset = markLength;
    text.Size = size - markLength;
    return TIoStatus::Success();
  }

  if (TIoStatus status = CreateUnnamedFile(folder, text.Converted); !status.Ok()) {
    temporaryFault = true;
    return status;
  }
  TFdSink sink(text.Converted.Get());
  TUtf8Stream stream(decision.Name, sink);
  // One byte more than the text holds, up to a block: a short text is read
  // in one short read, which says that it ends there.
  std::vector<char> block(static_cast<std::size_t>(std::min<std::int64_t>(ConvertBlock, size - markLength + 1)));
  for (std::int64_t offset = markLength;;) {
    if (TIoStatus status = ReadAt(fd, offset, block.data(), block.size(), got); !status.Ok()) return status;
    offset += static_cast<std::int64_t>(got);
    // A 10-byte text gets an 11-byte block, so its first read is short and the last. One of
    // exactly 1048576 bytes fills its block, and a second read of 0 bytes ends the stream.
    const bool last = got < block.size();
    switch (stream.Put(std::string_view(block.data(), got), last)) {
      case TUtf8Stream::TResult::Converted: break;
      // Only faults of the copy set the flag; a failed read or unconvertible text leaves it false.
      case TUtf8Stream::TResult::SinkFailed: temporaryFault = true; return stream.SinkStatus();
      case TUtf8Stream::TResult::NotValid: return NotCuttableFailure(decision.Name, TNotCuttable::NotValid);
      case TUtf8Stream::TResult::NotExact: return NotCuttableFailure(decision.Name, TNotCuttable::NotExact);
    }
    if (last) break;
  }
  text.Encoding.TextCodePage = Utf8Name;
  text.Encoding.Save.ConvertTo = decision.Name;
  // Converted keeps owning this descriptor, so it must outlive reads through Fd.
  text.Fd = text.Converted.Get();
  struct stat info {};
  text.Size = ::fstat(text.Fd, &info) == 0 ? info.st_size : 0;
  return TIoStatus::Success();
}

}  // namespace lorvane
