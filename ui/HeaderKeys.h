#pragma once

#include <QString>

#include <vector>

#include "sort/SortKey.h"

namespace lorvane::ui {

// The keys a click on `column`'s header sorts by, after a sort by `keys`,
// as table programs do it. A click sorts by the column alone: ascending,
// or the other way round when it was the first key already. With Shift,
// the column is added as the last, least significant key, ascending, or,
// when it is a key already, only its direction turns. A new key compares
// as `kind`.
std::vector<TSortKey> ClickedKeys(const std::vector<TSortKey>& keys, int column, bool shift, TKeyKind kind);

// The kind a click on a column's header first sorts by, from the text of
// the column's first row: name under a title such as 姓名 or 学生姓名, else text.
TKeyKind KindOfTitle(const QString& title);

}  // namespace lorvane::ui
