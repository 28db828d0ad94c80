#include "external/SortRun.h"

#include <limits>
#include <optional>
#include <string_view>

#include "io/FdSink.h"
#include "io/TempFile.h"
#include "output/ResultWriter.h"
#include "output/RowBuffer.h"
#include "sort/ColumnRanks.h"

namespace lorvane {

void AppendKeyRecord(std::string& record, const std::uint8_t* key, std::uint32_t length) {
  record.append(reinterpret_cast<const char*>(&length), sizeof length);
  record.append(reinterpret_cast<const char*>(key), length);
}

TIoStatus WriteRun(const TTableDocument& document, const std::vector<TSortKey>& keys, const TCollator& collator,
                   const std::string& folder, std::size_t bufferBytes, TSortRun& run) {
  if (TIoStatus status = CreateUnnamedFile(folder, run.Rows); !status.Ok()) return status;
  if (TIoStatus status = CreateUnnamedFile(folder, run.Keys); !status.Ok()) return status;
  TFdSink rows(run.Rows.Get());
  if (TIoStatus status = WriteRows(document, rows, nullptr, bufferBytes); !status.Ok()) return status;

  // Per key, the collation keys of its column's texts; none for a number
  // key, whose fields go into the records as they are.
  std::vector<TColumnKeys> columns;
  std::optional<TCollator> natural;
  for (const TSortKey& key : keys) {
    if (key.Kind == TKeyKind::Number) {
      columns.emplace_back();
      continue;
    }
    if (key.Kind == TKeyKind::Natural && !natural) natural = collator.WithDigitsByValue();
    const TCollator& keyCollator = key.Kind == TKeyKind::Natural ? *natural : collator;
    columns.push_back(KeyColumn(document.Rows(), key.Column, keyCollator));
    // Runs are merged by their keys alone.
    if (!columns.back().AllKeyed) throw TTextTooLong(keyCollator.Limits().MaxKeyedBytes, " through temporary runs");
  }
  TFdSink keySink(run.Keys.Get());
  TRowBuffer buffer(keySink, bufferBytes);
  const TOneRow* firstRow = document.Rows().data();
  std::string record;
  for (const TOneRow* row : document.RowOrder()) {
    record.clear();
    const std::uint64_t rowLength = WrittenRowLength(document, row);
    record.append(reinterpret_cast<const char*>(&rowLength), sizeof rowLength);
    const auto index = static_cast<std::size_t>(row - firstRow);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (keys[k].Kind == TKeyKind::Number) {
        const std::string_view field = row->Fields[keys[k].Column];
        if (field.size() > std::numeric_limits<std::uint32_t>::max()) {
          throw TTextTooLong(std::numeric_limits<std::uint32_t>::max(), " through temporary runs");
        }
        AppendKeyRecord(record, reinterpret_cast<const std::uint8_t*>(field.data()),
                        static_cast<std::uint32_t>(field.size()));
        continue;
      }
      const TColumnKeys& column = columns[k];
      const std::uint32_t text = column.TextOfRow[index];
      AppendKeyRecord(record, column.Key(text), static_cast<std::uint32_t>(column.KeyLength(text)));
    }
    if (TIoStatus status = buffer.Put(record.data(), record.size(), record.data(), 0); !status.Ok()) return status;
  }
  return buffer.Flush();
}

}  // namespace lorvane
