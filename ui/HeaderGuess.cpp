#include "ui/HeaderGuess.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

#include "sort/FieldUtf8.h"
#include "sort/NumberRanks.h"

namespace lorvane::ui {

namespace {

// The rows after the first that the guess looks at.
constexpr std::int64_t SampleRows = 1000;
// A column repeats its values when it holds at most one distinct value for
// this many fields, and has at least this many fields to tell.
constexpr std::size_t FieldsPerValue = 2;
constexpr std::size_t LeastRepeatedFields = 4;

bool StartsWithNumber(std::string_view text) { return ReadFieldNumber(text).Present; }

// Whether `title` differs in kind from the sampled fields of `column`.
bool StandsApart(const TTableDocument& document, std::int64_t column, TFieldUtf8& utf8) {
  const TRowTable& rows = document.Rows();
  const std::string title(utf8.Of(rows.Fields(std::size_t{0})[column]));
  if (title.empty()) return false;
  const auto last = static_cast<std::size_t>(std::min(document.RowCount(), SampleRows + 1));
  std::unordered_set<std::string> values;
  std::size_t filled = 0;
  bool allNumbers = true;
  bool titleRepeated = false;
  for (std::size_t row = 1; row < last; ++row) {
    const std::string_view field = utf8.Of(rows.Fields(row)[column]);
    if (field.empty()) continue;
    ++filled;
    allNumbers = allNumbers && StartsWithNumber(field);
    titleRepeated = titleRepeated || field == title;
    values.emplace(field);
  }
  if (filled == 0) return false;
  if (allNumbers && !StartsWithNumber(title)) return true;
  const bool repeats = filled >= LeastRepeatedFields && values.size() * FieldsPerValue <= filled;
  return repeats && !titleRepeated;
}

}  // namespace

bool LooksLikeHeaderRow(const TTableDocument& document) {
  if (document.RowCount() < 2) return false;
  TFieldUtf8 utf8(TCodePage(document.Encoding().TextCodePage));
  for (std::int64_t column = 0; column < document.ColCount(); ++column) {
    if (StandsApart(document, column, utf8)) return true;
  }
  return false;
}

}  // namespace lorvane::ui
