#pragma once

#include <cstdint>
#include <string>

#include "encoding/TextConversion.h"
#include "encoding/TextEncoding.h"
#include "io/FileRead.h"
#include "support/IoStatus.h"
#include "support/LargeAllocator.h"

namespace lorvane {

// The encoding of a loaded file: how its texts are held in the document,
// and how saved rows become the file's own bytes again.
struct TDocumentEncoding {
  std::string Name;  // the file's encoding
  TEncodingSource Source = TEncodingSource::Locale;
  std::string TextCodePage;  // the code page of the texts in the document's buffer
  TSaveEncoding Save;
};

// A file's text, ready to be cut into rows: its bytes as they were read,
// less any byte-order mark, or their conversion to UTF-8 where the bytes
// cannot be cut as they are (UTF-16; a legacy encoding whose separator byte
// also occurs inside characters).
struct TFileText {
  TLargeVector<char> Buffer;
  char* Text = nullptr;  // inside Buffer; Text[Size] is a spare zero byte
  std::int64_t Size = 0;
  TDocumentEncoding Encoding;
};

// Decides the encoding of `contents` (see DecideEncoding) and makes their
// text, taking over their buffer where the bytes stay as they are. A
// conversion is kept only when it converts back to exactly the bytes that
// were read. A failure's reason names the encoding, and where the bytes
// are at fault, the byte offset.
// Throws std::bad_alloc when memory runs out.
TIoStatus MakeFileText(TFileContents& contents, const TEncodingRequest& request, char splitChar, TFileText& text);

// Why a file in `encoding` whose bytes cannot be cut as they stand is
// refused: its bytes are not valid in it, or they do not convert to UTF-8
// and back exactly.
enum class TNotCuttable { NotValid, NotExact };
TIoStatus NotCuttableFailure(const std::string& encoding, TNotCuttable why);

}  // namespace lorvane
