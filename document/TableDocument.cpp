#include "document/TableDocument.h"

#include <new>
#include <stdexcept>

#include "document/TextLoader.h"
#include "platform/FileRead.h"
#include "platform/IoStatus.h"

namespace lorvane {

namespace {

constexpr char DefaultSplitChar = ';';
constexpr const char* DefaultLineBreak = "\r\n";

}  // namespace

TTableDocument::TTableDocument() : FSplitChar(DefaultSplitChar) { ClearDocument(); }

void TTableDocument::ClearDocument() {
  FLineBreak = DefaultLineBreak;
  FBuffer = {};
  FFileSize = 0;
  FRowCount = 0;
  FRows = {};
  FFieldStore = {};
  FRowOrder = {};
  FColCount = 0;
}

TLoadResult TTableDocument::LoadDocument(TPhaseLog* phases) {
  if (FFileName.empty()) return {};
  ClearDocument();
  try {
    return Parse(phases);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ClearDocument();
  return {TLoadStatus::Failed, NotEnoughMemoryReason, {}};
}

TLoadResult TTableDocument::Parse(TPhaseLog* phases) {
  TFileContents contents;
  if (const TIoStatus status = ReadWholeFile(FFileName, contents); !status.Ok()) {
    return {TLoadStatus::Failed, status.Reason(), {}};
  }
  MarkPhase(phases, "read");
  TSplitText text;
  if (contents.Size == 0 || !SplitText(contents.Bytes.data(), contents.Size, FSplitChar, text)) {
    return {TLoadStatus::NoRows, {}, {}};
  }

  TRowOrder order(text.Rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = &text.Rows[i];

  FBuffer = std::move(contents.Bytes);
  FFileSize = contents.Size;
  FLineBreak = std::move(text.LineBreak);
  FFieldStore = std::move(text.FieldStore);
  FRows = std::move(text.Rows);
  FRowOrder = std::move(order);
  FRowCount = static_cast<std::int64_t>(FRows.size());
  FColCount = text.ColCount;
  MarkPhase(phases, "split");
  return {TLoadStatus::Loaded, {}, std::move(text.ColWidths)};
}

}  // namespace lorvane
