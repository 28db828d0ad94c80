#include "external/Disorder.h"

#include "document/Common.h"
#include "output/ResultWriter.h"
#include "sort/FieldUtf8.h"

namespace lorvane {

TDisorder DisorderAt(const TTableDocument& document, std::size_t place, std::int64_t linesBefore,
                     const TCodePage& codePage) {
  const TOneRow* row = document.RowOrder()[place];
  std::string text = WrittenRow(document, place);
  if (text.ends_with(document.LineBreak())) text.resize(text.size() - document.LineBreak().size());
  // The fields that complete a short row are no part of it in the file;
  // each was written as its separator alone.
  if (document.SplitChar() != '\0') {
    for (std::int64_t column = document.ColCount() - 1; column > 0 && document.Fields(row)[column] == EmptyField;
         --column) {
      text.pop_back();
    }
  }
  TFieldUtf8 utf8(codePage);
  const auto fileRow = static_cast<std::size_t>(row - document.Rows().data());
  return {linesBefore + document.LineBreaksBefore(fileRow) + 1, std::string(utf8.Of(text))};
}

}  // namespace lorvane
