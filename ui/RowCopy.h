#pragma once

#include <QString>

class QAbstractItemModel;
class QItemSelection;

namespace lorvane::ui {

// The rows that `selection` touches, top to bottom, as spreadsheets paste
// them: each row's fields as they stand (TDocumentModel::FieldTextRole), separated by tabs, each row
// ended by a line break. A text holding a tab, a line break or a leading
// double quote is put in double quotes (inner ones doubled), so that it
// pastes into one cell.
QString RowsAsTabSeparated(const QAbstractItemModel& model, const QItemSelection& selection);

}  // namespace lorvane::ui
