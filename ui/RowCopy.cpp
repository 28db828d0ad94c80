/*
 * Turns a selection into text for pasting: the selection's ranges are merged into ordered row
 * ranges, and each row in them is written with all of the model's columns, whichever cells were
 * selected.
 */
#include "ui/RowCopy.h"

#include <QAbstractItemModel>
#include <QItemSelection>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/DocumentModel.h"

namespace lorvane::ui {

namespace {

// A quote further in needs no quoting: a"b stays as it is, while "a" becomes """a""".
QString CellText(const QString& text) {
  const bool quoted = text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r') || text.startsWith(u'"');
  if (!quoted) return text;
  QString inner = text;
  inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

// The selection's rows as ranges from top to bottom, each row once: a
// selection of every row is one range, however many rows it holds.
std::vector<std::pair<int, int>> SelectedRowRanges(const QItemSelection& selection) {
  std::vector<std::pair<int, int>> ranges;
  for (const QItemSelectionRange& range : selection) ranges.emplace_back(range.top(), range.bottom());
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& range : ranges) {
    // The + 1 joins neighbours as well as overlaps: 0-2, 3-4 and 4-7 become 0-7. This relies on
    // the sort by first row.
    if (!merged.empty() && range.first <= merged.back().second + 1) {
      // A range may lie inside the one before: after 0-9, 2-3 must not shorten it.
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace

QString RowsAsTabSeparated(const QAbstractItemModel& model, const QItemSelection& selection) {
  QString text;
  const int columns = model.columnCount();
  for (const auto& [top, bottom] : SelectedRowRanges(selection)) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = 0; column < columns; ++column) {
        if (column > 0) text += u'\t';
        text += CellText(model.index(row, column).data(TDocumentModel::FieldTextRole).toString());
      }
      text += u'\n';
    }
  }
  return text;
}

}  // namespace lorvane::ui
