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
  std::vector<TRunKeys> columns;
  columns.reserve(keys.size());
  for (const TKeyOrder& key : keys) columns.push_back(key.RunKeys(document.Rows()));
  if (TIoStatus status = CreateUnnamedFile(folder, run.File); !status.Ok()) return status;
  TFdSink sink(run.File.Get());
  TRowBuffer buffer(sink, bufferBytes);
  const TOneRow* firstRow = document.Rows().data();
  const TRowOrder& order = document.RowOrder();
  std::string record;
  for (std::size_t position = 0; position < order.size(); ++position) {
    const TOneRow* row = order[position];
    record.clear();
    const std::uint64_t rowLength = WrittenRowLength(document, row);
    record.append(reinterpret_cast<const char*>(&rowLength), sizeof rowLength);
    const auto index = static_cast<std::size_t>(row - firstRow);
    for (const TRunKeys& column : columns) AppendKey(record, column.OfRow(index));
    if (TIoStatus status = buffer.Put(record.data(), record.size(), record.data(), 0); !status.Ok()) return status;
    if (TIoStatus status = PutRow(document, position, buffer); !status.Ok()) return status;
  }
  return buffer.Flush();
}

}  // namespace lorvane
