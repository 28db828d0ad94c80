/*
 * Works out what a header click sorts by and guesses a column's kind from a sample of its fields.
 * GuessColumnKind lets the fields decide and turns to the title only when they read as plain text.
 * Nothing is kept between calls.
 */
#include "ui/HeaderKeys.h"

#include <algorithm>
#include <string_view>

#include "sort/DateValue.h"
#include "sort/FieldUtf8.h"
#include "sort/NumberRanks.h"

namespace lorvane::ui {

namespace {

constexpr std::int64_t KindSampleRows = 1000;
constexpr std::int64_t LeastKindSampleRows = 10;
constexpr std::int64_t KindSampleCells = 200000;

}  // namespace

// With keys 2 up and 5 down, a plain click on 2 gives 2 down alone and one on 5 gives 5 up alone,
// while Shift on 5 gives 2 up, 5 up. A key that is turned keeps its Kind and ignores `kind`.
std::vector<TSortKey> ClickedKeys(const std::vector<TSortKey>& keys, int column, bool shift, TKeyKind kind) {
  const auto found =
      std::find_if(keys.begin(), keys.end(), [column](const TSortKey& key) { return key.Column == column; });
  if (!shift) {
    const bool wasFirst = !keys.empty() && keys.front().Column == column;
    return {TSortKey{column, !(wasFirst && keys.front().Ascending), wasFirst ? keys.front().Kind : kind}};
  }
  std::vector<TSortKey> clicked = keys;
  if (found == keys.end()) {
    clicked.push_back(TSortKey{column, true, kind});
  } else {
    TSortKey& key = clicked[static_cast<std::size_t>(found - keys.begin())];
    key.Ascending = !key.Ascending;
  }
  return clicked;
}

// 20 columns give 1000 rows, 500 give 400, and 50000 give the minimum of 10 rather than 4. Zero
// columns count as one, which avoids a division by zero.
std::int64_t GuessSampleRows(std::int64_t columns) {
  return std::min(KindSampleRows, std::max(LeastKindSampleRows, KindSampleCells / std::max<std::int64_t>(1, columns)));
}

TKeyKind FieldsKind(const TTableDocument& document, std::int64_t column) {
  const std::int64_t last = std::min(document.RowCount(), GuessSampleRows(document.ColCount()) + 1);
  TFieldUtf8 utf8(TCodePage(document.Encoding().TextCodePage));
  bool numbers = true;
  bool dates = true;
  bool anyField = false;
  for (std::int64_t row = 1; row < last && (numbers || dates); ++row) {
    const char* field = document.Rows().Fields(static_cast<std::size_t>(row))[column];
    if (*field == '\0') continue;
    const std::string_view text = utf8.Of(field);
    anyField = true;
    numbers = numbers && IsNumberAlone(text);
    dates = dates && ReadFieldDate(text, TKeyKind::Date) != 0;
  }
  // When no field was read both flags are still true, so this test must come before theirs.
  if (!anyField) return TKeyKind::Text;
  if (numbers) return TKeyKind::Number;
  return dates ? TKeyKind::Date : TKeyKind::Text;
}

TKeyKind GuessColumnKind(const TTableDocument& document, std::int64_t column, const QString& title) {
  const TKeyKind fields = FieldsKind(document, column);
  if (fields != TKeyKind::Text) return fields;
  return NamesPeople(title) ? TKeyKind::Name : TKeyKind::Text;
}

bool NamesPeople(const QString& title) {
  const QString trimmed = title.trimmed();
  return trimmed.endsWith(QStringLiteral("姓名")) || trimmed == QStringLiteral("名字");
}

}  // namespace lorvane::ui
