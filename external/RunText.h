#pragma once

#include <cstdint>
#include <string>

#include "document/FileText.h"
#include "encoding/TextEncoding.h"
#include "io/UniqueFd.h"
#include "support/IoStatus.h"

namespace lorvane {

// The text that a sort through runs cuts into pieces, as a load of the
// whole file makes it (see MakeFileText): the file's own bytes after any
// byte-order mark, or where those cannot be cut as they are (UTF-16; a
// legacy encoding whose separator byte occurs inside characters), their
// conversion to UTF-8 in a nameless temporary file.
struct TRunText {
  TUniqueFd Converted;         // the UTF-8 copy, where there is one
  int Fd = -1;                 // where the text is read: the file's or Converted's descriptor
  std::int64_t Offset = 0;     // where in Fd the text starts
  std::int64_t Size = 0;       // its length in bytes
  TDocumentEncoding Encoding;  // what a load of the whole file would say
};

// Decides the encoding of the regular file open at `fd` (`size` bytes) as
// a load of it would, reading it through in blocks, and makes its text,
// converting it into a new nameless file in `folder` where that is needed.
// A failure to make or write that file sets `temporaryFault`; any other
// failure is the input's, worded as a load words it.
TIoStatus MakeRunText(int fd, std::int64_t size, const TEncodingRequest& request, char splitChar,
                      const std::string& folder, TRunText& text, bool& temporaryFault);

}  // namespace lorvane
