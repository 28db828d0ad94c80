#include "external/SortRun.h"

#include <cstring>
#include <string_view>

#include "io/FdSink.h"
#include "io/TempFile.h"
#include "output/ResultWriter.h"
#include "output/RowBuffer.h"

namespace lorvane {

namespace {

// Appends `key` after its length, seven bits a byte from the lowest, the
// top bit set on every byte but the last: most keys of a wide table are a
// byte or two, which a fixed length of four bytes would outweigh.
void AppendKey(std::string& record, std::string_view key) {
  std::uint64_t length = key.size();
  for (; length >= 0x80; length >>= 7) record.push_back(static_cast<char>((length & 0x7F) | 0x80));
  record.push_back(static_cast<char>(length));
  record.append(key);
}

}  // namespace

TIoStatus WriteRun(const TTableDocument& document, const TRunOrder& order, const std::string& folder,
                   std::size_t bufferBytes, TSortRun& run) {
  const std::vector<TRunKeys> runKeys = order.RunKeys(document.Rows());
  if (TIoStatus status = CreateUnnamedFile(folder, run.File); !status.Ok()) return status;
  TFdSink sink(run.File.Get());
  TRowBuffer buffer(sink, bufferBytes);
  const TOneRow* firstRow = document.Rows().data();
  const TRowOrder& rows = document.RowOrder();
  std::string record;
  for (std::size_t position = 0; position < rows.size(); ++position) {
    const TOneRow* row = rows[position];
    const auto index = static_cast<std::size_t>(row - firstRow);
    std::uint64_t lengths[2] = {WrittenRowLength(document, row), 0};
    record.assign(sizeof lengths, '\0');
    for (std::size_t k = 0; k < order.size(); ++k) {
      AppendKey(record, order.Keyed(k) ? runKeys[k].OfRow(index) : document.Fields(row)[order.Key(k).Column]);
    }
    lengths[1] = record.size() - sizeof lengths;
    std::memcpy(record.data(), lengths, sizeof lengths);
    if (TIoStatus status = buffer.PutBytes(record.data(), record.size()); !status.Ok()) return status;
    if (TIoStatus status = PutRow(document, position, buffer); !status.Ok()) return status;
  }
  return buffer.Flush();
}

}  // namespace lorvane
