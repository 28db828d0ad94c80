/*
 * Turns a file's bytes into text to be cut into rows, on one of two paths that DecideEncoding
 * chooses. Either the buffer is taken over and the byte-order mark skipped, or the bytes after the
 * mark are converted to UTF-8 and the result is checked by converting it back. The mark is kept
 * for saving on both paths, ConvertTo is set only on the second.
 */
#include "document/FileText.h"

#include <string_view>

#include "encoding/EncodingNames.h"

namespace lorvane {

TIoStatus NotCuttableFailure(const std::string& encoding, TNotCuttable why) {
  const std::string reason =
      why == TNotCuttable::NotValid
          ? "not valid " + encoding
          : "this " + encoding +
                " file cannot be cut at its separator as it stands (the separator byte occurs inside characters), "
                "and it does not convert to Unicode and back exactly";
  return TIoStatus::Failure(reason, FailureOf(TFailureKind::NotCuttable, encoding));
}

TIoStatus MakeFileText(TFileContents& contents, const TEncodingRequest& request, char splitChar, TFileText& text) {
  text = TFileText();
  const std::string_view bytes(contents.Bytes.data(), static_cast<std::size_t>(contents.Size));
  const TEncodingDecision decision = DecideEncoding(bytes, request, splitChar);
  if (!decision.Error.empty()) return TIoStatus::Failure(decision.Error, decision.ErrorDetail);

  const std::string_view body = bytes.substr(decision.MarkLength);
  text.Encoding.Name = decision.Name;
  text.Encoding.Source = decision.Source;
  text.Encoding.Save.Mark = std::string(bytes.substr(0, decision.MarkLength));
  if (decision.SplitsBytewise) {
    text.Encoding.TextCodePage = decision.Name;
    // The mark was copied out before this move. Text is taken from the buffer in its new place,
    // while `body` still knows its length.
    text.Buffer = std::move(contents.Bytes);
    text.Text = text.Buffer.data() + decision.MarkLength;
    text.Size = static_cast<std::int64_t>(body.size());
    return TIoStatus::Success();
  }

  TUtf8Text utf8;
  if (!ConvertToUtf8(body, decision.Name, utf8)) {
    return NotCuttableFailure(decision.Name, TNotCuttable::NotValid);
  }
  // `body` views the bytes in `contents`, so that buffer has to stay in place until this
  // comparison is done.
  if (!ConvertsBackExactly(std::string_view(utf8.Bytes.data(), static_cast<std::size_t>(utf8.Size)), decision.Name,
                           body)) {
    return NotCuttableFailure(decision.Name, TNotCuttable::NotExact);
  }
  text.Encoding.TextCodePage = Utf8Name;
  text.Encoding.Save.ConvertTo = decision.Name;
  text.Buffer = std::move(utf8.Bytes);
  text.Text = text.Buffer.data();
  text.Size = utf8.Size;
  return TIoStatus::Success();
}

}  // namespace lorvane
