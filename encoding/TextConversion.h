#pragma once

#include <unicode/utypes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "encoding/Converter.h"
#include "io/OutputSink.h"
#include "support/LargeAllocator.h"

struct UConverter;

namespace lorvane {

// `bytes` in `encoding`, converted to UTF-8: `Size` bytes followed by one
// spare zero byte.
struct TUtf8Text {
  TLargeVector<char> Bytes;
  std::int64_t Size = 0;
};

// Converts `bytes`, which must decode in `encoding` (see CheckText), to
// UTF-8. False when they do not. Throws std::bad_alloc when memory runs out.
bool ConvertToUtf8(std::string_view bytes, const std::string& encoding, TUtf8Text& text);

// Whether converting `utf8` back to `encoding` gives exactly `original`:
// some legacy encodings read two byte sequences as one character.
bool ConvertsBackExactly(std::string_view utf8, const std::string& encoding, std::string_view original);

// ConvertToUtf8 and ConvertsBackExactly at once, for bytes that come a
// block at a time, such as a file too large to hold: the UTF-8 goes to
// `sink` as it is made, and is converted back and compared as it goes.
class TUtf8Stream {
 public:
  enum class TResult { Converted, NotValid, NotExact, SinkFailed };

  TUtf8Stream(const std::string& encoding, TOutputSink& sink);

  // Converts the next bytes; `last` says they end the text. A character
  // may run on from one block to the next. Anything but Converted ends the
  // conversion.
  TResult Put(std::string_view block, bool last);
  // Why the sink refused, after SinkFailed.
  const TIoStatus& SinkStatus() const { return FSinkStatus; }

 private:
  // One direction of the conversion, with what it keeps between blocks.
  struct TDirection {
    TConverter To;
    TConverter From;
    UChar Pivot[1024];
    UChar* PivotSource = Pivot;
    UChar* PivotTarget = Pivot;
    bool Reset = true;
  };
  template <typename TTake>
  static bool Convert(TDirection& direction, std::string_view source, bool last, std::string& out, TTake take);

  TOutputSink& FSink;
  TDirection FForth;
  TDirection FBack;
  std::string FOut;
  std::string FBackOut;
  std::string FUnmatched;  // bytes put that the converted text has not yet given back
  TIoStatus FSinkStatus;
};

// How saved bytes reach the file: `Mark` before anything else, then the
// writer's bytes as they are (`ConvertTo` empty) or converted from UTF-8 to
// the encoding named there.
struct TSaveEncoding {
  std::string Mark;
  std::string ConvertTo;
};

// A sink in front of another that writes its bytes in the file's own
// encoding. Every Write must hand over whole characters, which the writer
// does (it only ever breaks its output between fields).
class TEncodingSink final : public TOutputSink {
 public:
  TEncodingSink(TOutputSink& inner, const TSaveEncoding& encoding);
  TIoStatus Write(const char* bytes, std::size_t size) override;
  // Writes the mark unless it was written: Write does before its first
  // bytes, and a writer at its end, so that a file of no rows keeps it.
  TIoStatus WriteMark();

 private:
  TOutputSink& FInner;
  const TSaveEncoding& FEncoding;
  TConverter FTo;
  TConverter FFrom;
  bool FMarkWritten = false;
};

}  // namespace lorvane
