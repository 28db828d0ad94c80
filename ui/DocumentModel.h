#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "document/TableDocument.h"
#include "encoding/CodePage.h"
#include "sort/SortKey.h"

namespace lorvane::ui {

// The list's view of the document: it holds no rows of its own and asks the
// document for a row's texts only when the list paints that row. The texts
// are decoded from the code page they are held in for display only.
class TDocumentModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A cell's text as it stands in the field, line breaks included, for a copy.
  static constexpr int FieldTextRole = Qt::UserRole;
  // A column header's title from the header row alone, which a narrow
  // header shortens so that the number and the key's mark stay in view.
  static constexpr int ColumnTitleRole = Qt::UserRole + 1;

  TDocumentModel(const TTableDocument& document, QObject* parent);

  // No rows and no columns.
  void Clear();
  // Columns "1"… and rows for the document as loaded, its texts decoded
  // from the code page they are held in. A list shows at most
  // INT_MAX rows; a document with more shows its first INT_MAX.
  void ShowDocument();
  // Runs `reorder`, which changes the rows' order and nothing else, as one
  // change of the list's layout: the list asks again for what it shows, and
  // its selection and current row stay where they were in the list.
  void ReorderRows(const std::function<void()>& reorder);
  // Whether the document has a header row changed: the list's header
  // names the columns by the first row's texts, or by number alone.
  void HeaderRowChanged();
  // The first row's text of `column` as a title, cut short when long.
  QString ColumnTitle(int column) const;
  // The keys the rows are sorted by, shown in the header as an arrow for
  // each key's direction and, with several keys, each key's rank.
  void ShowSortKeys(std::vector<TSortKey> keys);
  const std::vector<TSortKey>& SortKeys() const { return FSortKeys; }
  // The row shown at `row` as the file has it: 1 for the file's first row.
  std::int64_t FileRowNumber(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  // The text of `column` in the row shown at `row`; empty past the last row.
  QString ListViewData(int row, int column) const;
  // `text` as the list shows it.
  QString Decoded(const char* text) const;
  // Whether `column`'s fields are numbers, judged by the rows after the
  // first (which may be a header) up to a sample's length.
  bool HoldsNumbers(int column) const;

  const TTableDocument& FDocument;
  TCodePage FCodePage;
  int FRowCount = 0;
  int FColCount = 0;
  std::vector<TSortKey> FSortKeys;
  std::vector<bool> FNumberColumns;
  mutable std::u16string FScratch;
};

}  // namespace lorvane::ui
