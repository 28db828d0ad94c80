#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "document/TableDocument.h"
#include "sort/SortKey.h"

namespace lorvane::ui {

// The keys a click on `column`'s header sorts by, after a sort by `keys`,
// as table programs do it. A click sorts by the column alone: ascending,
// or the other way round when it was the first key already. With Shift,
// the column is added as the last, least significant key, ascending, or,
// when it is a key already, only its direction turns. A new key compares
// as `kind`.
std::vector<TSortKey> ClickedKeys(const std::vector<TSortKey>& keys, int column, bool shift, TKeyKind kind);

// How many rows after the first tell what a column holds, in a document of
// `columns` columns: enough to see it, few enough to cost nothing at a
// load, however many columns.
std::int64_t GuessSampleRows(std::int64_t columns);

// What a column's fields are, as the readers of the kinds read them: 数字
// where each is a number alone ("1,234.50", "1.2万", "7%"), 日期 where each
// is a date written year first (2024-03-05, 2024年3月5日; 05/03/2024 could
// have its day or its month first), else 文本. Judged by the fields of up
// to a sample's rows after the first, which may be a header row; empty ones
// aside, and 文本 where all are empty.
TKeyKind FieldsKind(const TTableDocument& document, std::int64_t column);

// The kind a click on a column's header sorts by, and a row of the
// sort-key dialog starts at for the column, unless the dialog chose
// another: the fields' kind where they are numbers or dates, else 姓名
// under a `title` (the column's first row) such as 姓名 or 学生姓名, else 文本.
TKeyKind GuessColumnKind(const TTableDocument& document, std::int64_t column, const QString& title);

// Whether `title` is one that a column of personal names has: 姓名, one
// that ends in it (学生姓名), or 名字.
bool NamesPeople(const QString& title);

}  // namespace lorvane::ui
