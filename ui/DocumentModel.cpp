#include "ui/DocumentModel.h"

#include <algorithm>
#include <climits>

namespace lorvane::ui {

namespace {

const QString LineBreakMark = QStringLiteral("\u21b5");

}  // namespace

TDocumentModel::TDocumentModel(const TTableDocument& document, QObject* parent)
    : QAbstractTableModel(parent), FDocument(document), FCodePage(document.Encoding().TextCodePage) {}

void TDocumentModel::Clear() {
  beginResetModel();
  FRowCount = 0;
  FColCount = 0;
  endResetModel();
}

void TDocumentModel::ShowDocument() {
  beginResetModel();
  FCodePage = TCodePage(FDocument.Encoding().TextCodePage);
  FColCount = static_cast<int>(std::min<std::int64_t>(FDocument.ColCount(), INT_MAX));
  FRowCount = static_cast<int>(std::min<std::int64_t>(FDocument.RowCount(), INT_MAX));
  endResetModel();
}

void TDocumentModel::RowsReordered() {
  if (FRowCount > 0 && FColCount > 0) emit dataChanged(index(0, 0), index(FRowCount - 1, FColCount - 1));
}

int TDocumentModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRowCount; }

int TDocumentModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FColCount; }

QVariant TDocumentModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return ListViewData(index.row(), index.column());
}

QVariant TDocumentModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return QString::number(section + 1);
}

QString TDocumentModel::ListViewData(int row, int column) const {
  if (row >= FDocument.RowCount() || column >= FDocument.ColCount()) return {};
  FCodePage.Decode(FDocument.Field(row, column), FScratch);
  QString text = QString::fromUtf16(FScratch.data(), static_cast<qsizetype>(FScratch.size()));
  // A quoted field's line breaks stay in its one row, as a visible mark.
  if (FDocument.HasQuotedFields()) {
    text.replace(QStringLiteral("\r\n"), LineBreakMark).replace(u'\n', LineBreakMark).replace(u'\r', LineBreakMark);
  }
  return text;
}

}  // namespace lorvane::ui
