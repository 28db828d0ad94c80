#include "encoding/TextConversion.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "encoding/Converter.h"
#include "encoding/EncodingNames.h"

namespace lorvane {

namespace {

constexpr std::size_t OutputChunkBytes = 1 << 20;

TConverter OpenStrict(const std::string& name) { return OpenConverter(name, TConverterStops::AtBoth); }

// Room for what `sourceBytes` convert to, up to a chunk: no character takes
// more than four bytes in the encodings at hand. A short text gets a short
// buffer, as a chunk's worth would cost more to clear than to convert it.
std::size_t OutputRoom(std::size_t sourceBytes) { return std::min(OutputChunkBytes, sourceBytes * 4 + 16); }

// Converts all of `source` from `from` to `to`, a piece at a time, handing
// every piece to `take`. Stops at the first bad sequence or failed `take`.
template <typename TTake>
bool ConvertPieces(UConverter* to, UConverter* from, std::string_view source, TTake take) {
  // ICU takes no null source, not even an empty one (an empty file's).
  if (source.data() == nullptr) source = std::string_view("", 0);
  const std::size_t pieceSize = OutputRoom(source.size());
  std::unique_ptr<char[]> piece(new char[pieceSize]);
  UChar pivot[1024];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  const char* cursor = source.data();
  bool reset = true;
  for (;;) {
    char* target = piece.get();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(to, from, &target, piece.get() + pieceSize, &cursor, source.data() + source.size(), pivot,
                   &pivotSource, &pivotTarget, pivot + std::size(pivot), reset, true, &error);
    reset = false;
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return false;
    if (!take(piece.get(), static_cast<std::size_t>(target - piece.get()))) return false;
    if (error != U_BUFFER_OVERFLOW_ERROR) return true;
  }
}

}  // namespace

bool ConvertToUtf8(std::string_view bytes, const std::string& encoding, TUtf8Text& text) {
  text = TUtf8Text();
  const TConverter from = OpenStrict(encoding);
  const TConverter utf8 = OpenStrict(Utf8Name);
  if (!from || !utf8) return false;
  // Measured first, so that the text gets one allocation of its final size.
  std::int64_t size = 0;
  const auto measure = [&size](const char* /*piece*/, std::size_t length) {
    size += static_cast<std::int64_t>(length);
    return true;
  };
  if (!ConvertPieces(utf8.get(), from.get(), bytes, measure)) return false;
  TLargeVector<char> out(static_cast<std::size_t>(size) + 1);
  std::int64_t used = 0;
  const auto fill = [&](const char* piece, std::size_t length) {
    if (static_cast<std::int64_t>(length) > size - used) return false;
    std::memcpy(out.data() + used, piece, length);
    used += static_cast<std::int64_t>(length);
    return true;
  };
  if (!ConvertPieces(utf8.get(), from.get(), bytes, fill) || used != size) return false;
  out[static_cast<std::size_t>(size)] = '\0';
  text.Bytes = std::move(out);
  text.Size = size;
  return true;
}

bool ConvertsBackExactly(std::string_view utf8, const std::string& encoding, std::string_view original) {
  const TConverter to = OpenStrict(encoding);
  const TConverter from = OpenStrict(Utf8Name);
  if (!to || !from) return false;
  std::size_t matched = 0;
  const bool converted = ConvertPieces(to.get(), from.get(), utf8, [&](const char* piece, std::size_t size) {
    // An empty text has no bytes to compare, and maybe no address either.
    if (size == 0) return true;
    if (original.size() - matched < size || std::memcmp(original.data() + matched, piece, size) != 0) return false;
    matched += size;
    return true;
  });
  return converted && matched == original.size();
}

TUtf8Stream::TUtf8Stream(const std::string& encoding, TOutputSink& sink) : FSink(sink) {
  FForth.To = OpenStrict(Utf8Name);
  FForth.From = OpenStrict(encoding);
  FBack.To = OpenStrict(encoding);
  FBack.From = OpenStrict(Utf8Name);
}

template <typename TTake>
bool TUtf8Stream::Convert(TDirection& direction, std::string_view source, bool last, std::string& out, TTake take) {
  out.resize(OutputRoom(source.size()));
  // ICU takes no null source, not even an empty one.
  if (source.data() == nullptr) source = std::string_view("", 0);
  const char* cursor = source.data();
  for (;;) {
    char* target = out.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_convertEx(direction.To.get(), direction.From.get(), &target, out.data() + out.size(), &cursor,
                   source.data() + source.size(), direction.Pivot, &direction.PivotSource, &direction.PivotTarget,
                   direction.Pivot + std::size(direction.Pivot), direction.Reset, last, &error);
    direction.Reset = false;
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return false;
    if (!take(std::string_view(out.data(), static_cast<std::size_t>(target - out.data())))) return false;
    if (error != U_BUFFER_OVERFLOW_ERROR) return true;
  }
}

TUtf8Stream::TResult TUtf8Stream::Put(std::string_view block, bool last) {
  if (!FForth.To || !FForth.From || !FBack.To || !FBack.From) return TResult::NotValid;
  FUnmatched.append(block);
  std::size_t matched = 0;
  bool exact = true;
  const auto compare = [&](std::string_view back) {
    exact = back.size() <= FUnmatched.size() - matched && FUnmatched.compare(matched, back.size(), back) == 0;
    matched += back.size();
    return exact;
  };
  const auto take = [&](std::string_view utf8) {
    FSinkStatus = FSink.Write(utf8.data(), utf8.size());
    if (!FSinkStatus.Ok()) return false;
    // Bytes that two sequences of the encoding share come back as only one of them.
    if (!Convert(FBack, utf8, false, FBackOut, compare)) exact = false;
    return exact;
  };
  const bool converted = Convert(FForth, block, last, FOut, take);
  if (!FSinkStatus.Ok()) return TResult::SinkFailed;
  if (!exact) return TResult::NotExact;
  if (!converted) return TResult::NotValid;
  if (last && !(Convert(FBack, {}, true, FBackOut, compare) && exact && matched == FUnmatched.size())) {
    return TResult::NotExact;
  }
  FUnmatched.erase(0, matched);
  return TResult::Converted;
}

TEncodingSink::TEncodingSink(TOutputSink& inner, const TSaveEncoding& encoding) : FInner(inner), FEncoding(encoding) {
  if (encoding.ConvertTo.empty()) return;
  FTo = OpenStrict(encoding.ConvertTo);
  FFrom = OpenStrict(Utf8Name);
}

TIoStatus TEncodingSink::WriteMark() {
  if (std::exchange(FMarkWritten, true) || FEncoding.Mark.empty()) return TIoStatus::Success();
  return FInner.Write(FEncoding.Mark.data(), FEncoding.Mark.size());
}

TIoStatus TEncodingSink::Write(const char* bytes, std::size_t size) {
  if (TIoStatus status = WriteMark(); !status.Ok()) return status;
  if (FEncoding.ConvertTo.empty()) return FInner.Write(bytes, size);

  if (!FTo || !FFrom) {
    return TIoStatus::Failure("no converter to " + FEncoding.ConvertTo,
                              FailureOf(TFailureKind::UnknownEncoding, FEncoding.ConvertTo));
  }
  TIoStatus written;
  const bool converted =
      ConvertPieces(FTo.get(), FFrom.get(), std::string_view(bytes, size), [&](const char* piece, std::size_t length) {
        written = FInner.Write(piece, length);
        return written.Ok();
      });
  if (!written.Ok()) return written;
  if (!converted) {
    return TIoStatus::Failure("a text cannot be written in " + FEncoding.ConvertTo,
                              FailureOf(TFailureKind::Unwritable, FEncoding.ConvertTo));
  }
  return TIoStatus::Success();
}

}  // namespace lorvane
