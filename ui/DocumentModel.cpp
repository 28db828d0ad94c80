#include "ui/DocumentModel.h"

#include <algorithm>
#include <climits>

#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr char16_t LineBreakMark = u'\u21b5';
// A title longer than this many characters is cut short with "…".
constexpr int LongestTitle = 24;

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

void TDocumentModel::ReorderRows(const std::function<void()>& reorder) {
  emit layoutAboutToBeChanged({}, VerticalSortHint);
  reorder();
  emit layoutChanged({}, VerticalSortHint);
}

void TDocumentModel::HeaderRowChanged() {
  if (FColCount > 0) emit headerDataChanged(Qt::Horizontal, 0, FColCount - 1);
}

QString TDocumentModel::ColumnTitle(int column) const {
  if (FRowCount == 0 || column >= FColCount) return {};
  const QString title = Decoded(FDocument.Rows()[0].Fields[column]);
  return title.size() > LongestTitle ? title.left(LongestTitle - 1) + QChar(0x2026) : title;
}

int TDocumentModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRowCount; }

int TDocumentModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FColCount; }

QVariant TDocumentModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return ListViewData(index.row(), index.column());
}

QVariant TDocumentModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  const QString number = QString::number(section + 1);
  if (!FDocument.HasHeaderRow()) return number;
  return number + QString::fromUtf8(ColumnTitleFormat).arg(ColumnTitle(section));
}

QString TDocumentModel::ListViewData(int row, int column) const {
  if (row >= FDocument.RowCount() || column >= FDocument.ColCount()) return {};
  return Decoded(FDocument.Field(row, column));
}

// A tab would be drawn out to the next tab stop, past the width its column
// was given for it, and the text cut short with "…" for no good reason; like
// any other control character it shows as one space. A quoted field's line
// break (LF, CR LF or CR) shows as a mark, in the field's one row.
QString TDocumentModel::Decoded(const char* text) const {
  FCodePage.Decode(text, FScratch);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < FScratch.size(); ++i) {
    char16_t unit = FScratch[i];
    if (unit == u'\r' && i + 1 < FScratch.size() && FScratch[i + 1] == u'\n') continue;
    if (unit == u'\n' || unit == u'\r') {
      unit = LineBreakMark;
    } else if (unit < u' ') {
      unit = u' ';
    }
    FScratch[kept++] = unit;
  }
  FScratch.resize(kept);
  return QString::fromUtf16(FScratch.data(), static_cast<qsizetype>(FScratch.size()));
}

}  // namespace lorvane::ui
