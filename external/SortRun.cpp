#include "external/SortRun.h"

#include <limits>
#include <string_view>

#include "io/FdSink.h"
#include "io/TempFile.h"
#include "output/ResultWriter.h"
#include "output/RowBuffer.h"

namespace lorvane {

namespace {

void AppendKey(std::string& record, std::string_view key) {
  if (key.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw TTextTooLong(std::numeric_limits<std::uint32_t>::max(), " through temporary runs");
  }
  const auto length = static_cast<std::uint32_t>(key.size());
  record.append(reinterpret_cast<const char*>(&length), sizeof length);
  record.append(key);
}

}  // namespace

TIoStatus WriteRun(const TTableDocument& document, std::span<const TKeyOrder> keys, const std::string& folder,
                   std::size_t bufferBytes, TSortRun& run) {
  if (TIoStatus status = CreateUnnamedFile(folder, run.Rows); !status.Ok()) return status;
  if (TIoStatus status = CreateUnnamedFile(folder, run.Keys); !status.Ok()) return status;
  TFdSink rows(run.Rows.Get());
  if (TIoStatus status = WriteRows(document, rows, nullptr, bufferBytes); !status.Ok()) return status;

  std::vector<TRunKeys> columns;
  columns.reserve(keys.size());
  for (const TKeyOrder& key : keys) columns.push_back(key.RunKeys(document.Rows()));
  TFdSink keySink(run.Keys.Get());
  TRowBuffer buffer(keySink, bufferBytes);
  const TOneRow* firstRow = document.Rows().data();
  std::string record;
  for (const TOneRow* row : document.RowOrder()) {
    record.clear();
    const std::uint64_t rowLength = WrittenRowLength(document, row);
    record.append(reinterpret_cast<const char*>(&rowLength), sizeof rowLength);
    const auto index = static_cast<std::size_t>(row - firstRow);
    for (const TRunKeys& column : columns) AppendKey(record, column.OfRow(index));
    if (TIoStatus status = buffer.Put(record.data(), record.size(), record.data(), 0); !status.Ok()) return status;
  }
  return buffer.Flush();
}

}  // namespace lorvane
