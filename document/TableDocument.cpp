/*
 * Loads one text file into a table and keeps the order its rows are shown in. A load empties the
 * old document, reads the bytes, settles the separator, decodes the text, cuts it in place and
 * hands the buffer and rows over together. Row entries point into the buffer and the row order
 * points into the row table, so the three are replaced as a set. Failures come back as a result
 * with a status, and running out of memory is turned into one as well.
 */
#include "document/TableDocument.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "document/SeparatorGuess.h"
#include "document/TextLoader.h"
#include "encoding/EncodingNames.h"
#include "encoding/LocaleEnvironment.h"
#include "encoding/TextEncoding.h"
#include "io/FileRead.h"
#include "support/IoStatus.h"

namespace lorvane {

namespace {

constexpr const char* DefaultLineBreak = "\r\n";

TLoadResult Outcome(TLoadStatus status, std::string reason = {}, TFailureDetail detail = {}) {
  TLoadResult result;
  result.Status = status;
  result.Reason = std::move(reason);
  result.Detail = std::move(detail);
  return result;
}

}  // namespace

// Clearing gives the line break and the encoding their starting values, which the member
// initializers leave out.
TTableDocument::TTableDocument() { ClearDocument(); }

// Load options, including the separator and the quote mode, are left alone, so the next load uses
// them again.
void TTableDocument::ClearDocument() {
  FLineBreak = DefaultLineBreak;
  FBuffer = {};
  FFileSize = 0;
  FRows = {};
  FRowOrder = {};
  FRowCount = 0;
  FQuotesRead = false;
  FQuotedFields = {};
  FColCount = 0;
  FEncoding = TDocumentEncoding();
  // The locale's character set, as a load takes it: UTF-8 where the locale
  // names one that ICU does not know.
  const std::string localeCodePage = CodePageName();
  FEncoding.Name = FEncoding.TextCodePage = IsKnownEncoding(localeCodePage) ? localeCodePage : Utf8Name;
}

TLoadResult TTableDocument::LoadDocument(TProgress* progress) {
  // The default result already says NoFileName, and returning before the clear keeps the current
  // document.
  if (FFileName.empty()) return {};
  ClearDocument();
  try {
    return Parse(progress);
  } catch (const std::bad_alloc&) {
  } catch (const TRowTooLong& error) {
    ClearDocument();
    return Outcome(TLoadStatus::Failed, error.what(), FailureOf(TFailureKind::RowTooLong));
  } catch (const std::length_error&) {
    // An array asked for more than it can hold: a file or a table too large
    // to address, which is memory running out as surely.
  }
  // Both handlers with empty bodies end up here; the clear drops whatever a load had stored before
  // it threw.
  ClearDocument();
  return Outcome(TLoadStatus::Failed, NotEnoughMemoryReason, FailureOf(TFailureKind::NotEnoughMemory));
}

// The plain-separator look, the column widths and the input descriptor are not among these options
// and keep what their setters gave them.
void TTableDocument::SetLoadOptions(const TLoadOptions& options) {
  FSplitChar = options.SplitChar;
  FQuoteMode = options.Quotes;
  FEncodingName = options.EncodingName;
  FHasHeaderRow = options.HasHeaderRow;
  FGuessSeparator = options.GuessSeparator;
}

TLoadResult TTableDocument::Parse(TProgress* progress) {
  TFileContents contents;
  const TIoStatus read = FInputDescriptor >= 0 ? ReadWholeDescriptor(FInputDescriptor, contents, progress)
                                               : ReadWholeFile(FFileName, contents, progress);
  if (!read.Ok()) {
    return Outcome(read.WasCancelled() ? TLoadStatus::Cancelled : TLoadStatus::Failed, read.Reason(), read.Detail());
  }
  MarkStep(progress, "read");
  if (FReadPlainSeparator) {
    // The minimum is taken in 64 bits before narrowing. A file of 100000 bytes gives a sample of
    // 65536 that is not the whole; one of 300 bytes gives 300 and is.
    const auto sample = static_cast<std::size_t>(std::min(contents.Size, static_cast<std::int64_t>(GuessSampleBytes)));
    const std::optional<char> plain =
        PlainSeparator(std::string_view(contents.Bytes.data(), sample),
                       sample == static_cast<std::size_t>(contents.Size), FSplitChar, FQuoteMode);
    // The separator found replaces the member itself, so it serves the decoding and the cut below
    // and stays set for later loads.
    if (plain) FSplitChar = *plain;
  }
  TFileText fileText;
  const TEncodingRequest request{FEncodingName, CodePageName(), CharacterLocaleName()};
  if (const TIoStatus status = MakeFileText(contents, request, FSplitChar, fileText); !status.Ok()) {
    return Outcome(TLoadStatus::Failed, status.Reason(), status.Detail());
  }
  MarkStep(progress, "decode");
  // Guessed before the cut, which overwrites separators with NUL. It is worked out even when it
  // may not be applied, since it can still be suggested at the end.
  const std::optional<char> guess =
      GuessSeparator(std::string_view(fileText.Text, std::min<std::size_t>(fileText.Size, GuessSampleBytes)),
                     static_cast<std::size_t>(fileText.Size) <= GuessSampleBytes, FSplitChar, FQuoteMode,
                     fileText.Encoding.TextCodePage);
  if (FGuessSeparator && guess) FSplitChar = *guess;
  TSplitText text;
  const bool split = fileText.Size != 0 &&
                     SplitText(fileText.Text, fileText.Size, FSplitChar, FQuoteMode, text, progress, FColumnWidths);
  TQuoteFault fault = text.QuoteFault;
  // Offsets count bytes of the file where its text is its own bytes.
  if (fault.Found() && fileText.Encoding.Save.ConvertTo.empty()) {
    // With a three-byte mark ahead of the text, offset 10 in the text is byte 13 of the file.
    fault.Offset += static_cast<std::int64_t>(fileText.Encoding.Save.Mark.size());
  }
  // A cut that fails has several causes, told apart in order: a refused quoted field, then a
  // cancel, and otherwise no rows.
  if (!split) {
    if (fault.Found()) {
      const TIoStatus refused = QuoteFaultFailure(fault);
      TLoadResult result = Outcome(TLoadStatus::Failed, refused.Reason(), refused.Detail());
      result.QuoteFault = fault;
      return result;
    }
    if (Cancelled(progress)) return Outcome(TLoadStatus::Cancelled);
    // A file of no rows keeps its encoding, and so its mark when saved.
    FEncoding = std::move(fileText.Encoding);
    return Outcome(TLoadStatus::NoRows);
  }

  // Taken out first, because the next call consumes `text`.
  std::vector<std::int64_t> colWidths = std::move(text.ColWidths);
  const std::int64_t rowsLosingText = text.RowsLosingText;
  AdoptRows(std::move(fileText.Buffer), fileText.Size, std::move(text));
  FEncoding = std::move(fileText.Encoding);
  MarkStep(progress, "split");
  TLoadResult result = Outcome(TLoadStatus::Loaded);
  result.ColWidths = std::move(colWidths);
  result.QuoteFault = fault;
  result.RowsLosingText = rowsLosingText;
  if (!FGuessSeparator && FColCount == 1) result.SuggestedSeparator = guess;
  return result;
}

std::int64_t TTableDocument::LineBreaksBefore(std::size_t row) const {
  // A quoted first field's text starts after its quote; the row's first
  // byte is that quote or the text itself, on the row's first line either way.
  const auto end = row < FRows.size() ? static_cast<std::size_t>(FRows[row].Start - FBuffer.data())
                                      : static_cast<std::size_t>(FFileSize);
  // Row ends are NUL by now, so the LFs counted are those of blank lines and quoted fields, and
  // `row` adds one per earlier row. In "a\n\nb\nc", row 2 has one LF left before it, plus 2,
  // making 3.
  return std::count(FBuffer.data(), FBuffer.data() + end, '\n') + static_cast<std::int64_t>(row);
}

TRowOrder TTableDocument::SetRowOrder(TRowOrder order) {
  TRowOrder replaced = std::exchange(FRowOrder, std::move(order));
  FRowCount = static_cast<std::int64_t>(FRowOrder.size());
  return replaced;
}

void TTableDocument::KeepFirstRows(std::size_t count) {
  // The minimum keeps a larger `count` from growing the order with null rows.
  FRowOrder.resize(std::min(count, FRowOrder.size()));
  FRowCount = static_cast<std::int64_t>(FRowOrder.size());
}

void TTableDocument::AdoptRows(TLargeVector<char> bytes, std::int64_t size, TSplitText text) {
  TRowOrder order(text.Rows.size());
  // These pointers are taken before the table is moved into the member, so that move must hand
  // over the same array, just as the buffer's move must leave its bytes in place.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = text.Rows.data() + i;

  FBuffer = std::move(bytes);
  FFileSize = size;
  FLineBreak = std::move(text.LineBreak);
  FColCount = text.Rows.ColCount();
  FRows = std::move(text.Rows);
  SetRowOrder(std::move(order));
  FQuotesRead = text.QuotesRead;
  FQuotedFields = std::move(text.QuotedFields);
}

}  // namespace lorvane
