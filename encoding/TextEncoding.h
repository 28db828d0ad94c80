#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/TextCheck.h"
#include "support/IoStatus.h"

namespace lorvane {

// How a file's encoding was decided.
enum class TEncodingSource {
  Mark,      // its byte-order mark
  Locale,    // the locale's character set, in which the whole file is valid
  Detected,  // a charset detector, checked against the whole file
  Named,     // the user named it
};

// "mark", "locale", "detected" or "named".
const char* EncodingSourceName(TEncodingSource source);

// What to decide a file's encoding from, besides its bytes.
struct TEncodingRequest {
  std::string Named;           // a name given by the user; empty or "auto": decide from the bytes
  std::string LocaleCodePage;  // the locale's character set ("UTF-8", "GB18030")
  std::string LocaleName;      // the locale's language and region ("zh_CN"), for what the bytes leave open
};

// The encoding of one file's bytes, or why none fits them.
struct TEncodingDecision {
  std::string Error;  // non-empty: nothing may be loaded; the reason
  TFailureDetail ErrorDetail;
  std::string Name;  // as ICU knows it: "UTF-8", "UTF-16LE", "GB18030", "windows-1252"
  TEncodingSource Source = TEncodingSource::Locale;
  std::size_t MarkLength = 0;  // the byte-order mark at the file's start
  bool SplitsBytewise = true;  // the bytes after the mark can be cut as they are (see CheckText)
  bool MultiByte = false;      // some characters take more than one byte
};

// Decides the encoding of `bytes` (a whole file), in this order: the user's
// name; a byte-order mark (UTF-8, UTF-16LE/BE; a UTF-32 one is refused); the
// locale's character set when the whole file is valid in it; what a charset
// detector finds in the file's start, then the locale language's usual
// legacy encodings, the first in which the whole file decodes; else the
// locale's character set after all. `splitChar` is the separator the bytes
// will be cut at (0: none); a byte beyond ASCII is refused as the separator
// of an encoding with characters of several bytes (UTF-8, UTF-16, GBK…).
TEncodingDecision DecideEncoding(std::string_view bytes, const TEncodingRequest& request, char splitChar);

// How much of a file's start the questions that its bytes alone cannot
// settle are asked of: how it reads as mark-less UTF-16, what a charset
// detector guesses. Enough to tell, and a large file costs no more than a
// small one.
constexpr std::size_t EncodingSampleBytes = std::size_t{64} << 10;

// A whole file as DecideEncoding reads it: its start, which settles what
// its bytes alone leave open, and the looks that go through all of it.
// Bytes in memory are one; a file too large to hold, read through in
// blocks, is another.
class TEncodingInput {
 public:
  virtual ~TEncodingInput() = default;
  // The file's first EncodingSampleBytes bytes (all of a shorter file).
  virtual std::string_view Start() const = 0;
  // CheckText of the file's bytes after the first `skip`.
  virtual TTextCheck Check(std::size_t skip, const std::string& encoding, char splitChar) = 0;
  // Whether the file's bytes after the first `skip` are well-formed UTF-8.
  virtual bool IsUtf8(std::size_t skip) = 0;
  // Where the file's text ends: past its last byte that is neither CR nor LF.
  virtual std::int64_t TextEnd() = 0;
  // Whether a byte beyond ASCII comes before offset `before`.
  virtual bool HasByteBeyondAscii(std::int64_t before) = 0;
};

// DecideEncoding for the whole file `file`.
TEncodingDecision DecideEncoding(TEncodingInput& file, const TEncodingRequest& request, char splitChar);

// Whether ICU has a converter of this name.
bool IsKnownEncoding(const std::string& name);

}  // namespace lorvane
