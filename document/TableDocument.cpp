#include "document/TableDocument.h"

#include <new>
#include <stdexcept>

#include "document/TextLoader.h"
#include "platform/FileRead.h"
#include "platform/IoStatus.h"
#include "platform/LocaleEnvironment.h"

namespace lorvane {

namespace {

constexpr const char* DefaultLineBreak = "\r\n";

}  // namespace

TTableDocument::TTableDocument() { ClearDocument(); }

void TTableDocument::ClearDocument() {
  FLineBreak = DefaultLineBreak;
  FBuffer = {};
  FFileSize = 0;
  FRowCount = 0;
  FRows = {};
  FFieldStore = {};
  FRowOrder = {};
  FColCount = 0;
  FEncoding = TDocumentEncoding();
  FEncoding.Name = FEncoding.TextCodePage = CodePageName();
}

TLoadResult TTableDocument::LoadDocument(TPhaseLog* phases, TProgress* progress) {
  if (FFileName.empty()) return {};
  ClearDocument();
  try {
    return Parse(phases, progress);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
    // An array asked for more than it can hold: a file or a table too large
    // to address, which is memory running out as surely.
  }
  ClearDocument();
  return {TLoadStatus::Failed, NotEnoughMemoryReason, {}, FailureOf(TFailureKind::NotEnoughMemory)};
}

TLoadResult TTableDocument::Parse(TPhaseLog* phases, TProgress* progress) {
  TFileContents contents;
  const TIoStatus read = FInputDescriptor >= 0 ? ReadWholeDescriptor(FInputDescriptor, contents, progress)
                                               : ReadWholeFile(FFileName, contents, progress);
  if (!read.Ok()) {
    return {read.WasCancelled() ? TLoadStatus::Cancelled : TLoadStatus::Failed, read.Reason(), {}, read.Detail()};
  }
  MarkPhase(phases, "read");
  TFileText fileText;
  const TEncodingRequest request{FEncodingName, CodePageName(), CharacterLocaleName()};
  if (const TIoStatus status = MakeFileText(contents, request, FSplitChar, fileText); !status.Ok()) {
    return {TLoadStatus::Failed, status.Reason(), {}, status.Detail()};
  }
  MarkPhase(phases, "decode");
  TSplitText text;
  if (fileText.Size == 0 || !SplitText(fileText.Text, fileText.Size, FSplitChar, text, progress)) {
    return {Cancelled(progress) ? TLoadStatus::Cancelled : TLoadStatus::NoRows, {}, {}, {}};
  }

  std::vector<std::int64_t> colWidths = std::move(text.ColWidths);
  AdoptRows(std::move(fileText.Buffer), fileText.Size, std::move(text));
  FEncoding = std::move(fileText.Encoding);
  MarkPhase(phases, "split");
  return {TLoadStatus::Loaded, {}, std::move(colWidths), {}};
}

void TTableDocument::AdoptRows(TLargeVector<char> bytes, std::int64_t size, TSplitText text) {
  TRowOrder order(text.Rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = &text.Rows[i];

  FBuffer = std::move(bytes);
  FFileSize = size;
  FLineBreak = std::move(text.LineBreak);
  FFieldStore = std::move(text.FieldStore);
  FRows = std::move(text.Rows);
  FRowOrder = std::move(order);
  FRowCount = static_cast<std::int64_t>(FRows.size());
  FColCount = text.ColCount;
}

}  // namespace lorvane
