/*
 * Answers a Qt table view from the document, decoding a text each time it is asked for.
 * ShowDocument() takes the counts, the code page and the numeric columns as a snapshot, and the
 * view's questions are checked against it, so it has to run again after a load. A sort goes
 * through ReorderRows() for the rows and ShowSortKeys() for the header's marks. The decoding
 * methods share one scratch buffer although they are const, so two threads must not ask the model
 * at once.
 */
#include "ui/DocumentModel.h"

#include <QFont>

#include <algorithm>
#include <climits>

#include "ui/HeaderKeys.h"
#include "ui/ShownText.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

// A title longer than this many characters is cut short with "…".
constexpr int LongestTitle = 24;

QString KeyMark(const TSortKey& key) { return QString::fromUtf8(key.Ascending ? SortedUpMark : SortedDownMark); }

}  // namespace

TDocumentModel::TDocumentModel(const TTableDocument& document, QObject* parent)
    : QAbstractTableModel(parent), FDocument(document), FCodePage(document.Encoding().TextCodePage) {}

void TDocumentModel::Clear() {
  beginResetModel();
  // With both counts at zero, data() and ColumnTitle() return before they touch the document's
  // rows.
  FRowCount = 0;
  FColCount = 0;
  FSortKeys.clear();
  FNumberColumns.clear();
  endResetModel();
}

void TDocumentModel::ShowDocument() {
  beginResetModel();
  // The document may now be held in another code page than the one the model was built with.
  FCodePage = TCodePage(FDocument.Encoding().TextCodePage);
  // Qt counts rows and columns in int, so the counts are capped before the cast: 3,000,000,000
  // rows become 2,147,483,647 instead of a wrapped number.
  FColCount = static_cast<int>(std::min<std::int64_t>(FDocument.ColCount(), INT_MAX));
  FRowCount = static_cast<int>(std::min<std::int64_t>(FDocument.RowCount(), INT_MAX));
  FSortKeys.clear();
  // One entry for each column shown, since data() indexes this without a check of its own.
  FNumberColumns.assign(static_cast<std::size_t>(FColCount), false);
  for (int column = 0; column < FColCount; ++column)
    FNumberColumns[static_cast<std::size_t>(column)] = HoldsNumbers(column);
  endResetModel();
}

// As 数字 reads a number, so that the alignment and a header click's sort
// agree; a text that only starts with one ("1 Main St") stays on the left.
bool TDocumentModel::HoldsNumbers(int column) const { return FieldsKind(FDocument, column) == TKeyKind::Number; }

void TDocumentModel::ReorderRows(const std::function<void()>& reorder) {
  emit layoutAboutToBeChanged({}, VerticalSortHint);
  reorder();
  emit layoutChanged({}, VerticalSortHint);
}

void TDocumentModel::HeaderRowChanged() {
  // Without columns the last section would be -1, which is no valid range.
  if (FColCount > 0) emit headerDataChanged(Qt::Horizontal, 0, FColCount - 1);
  if (FRowCount > 0) emit dataChanged(index(0, 0), index(0, FColCount - 1), {Qt::FontRole});
}

void TDocumentModel::ShowSortKeys(std::vector<TSortKey> keys) {
  FSortKeys = std::move(keys);
  if (FColCount > 0) emit headerDataChanged(Qt::Horizontal, 0, FColCount - 1);
}

// The shown order holds pointers into the document's rows, so the distance from the first gives
// the place in the file: a pointer to the third row is 2 away and yields 3. `row` is not checked
// here; the caller keeps it within the rows.
std::int64_t TDocumentModel::FileRowNumber(int row) const {
  return FDocument.RowOrder()[static_cast<std::size_t>(row)] - FDocument.Rows().data() + 1;
}

QString TDocumentModel::ColumnTitle(int column) const {
  if (FRowCount == 0 || column >= FColCount) return {};
  const QString title = Decoded(FDocument.Rows().Fields(std::size_t{0})[column]);
  // The mark counts towards the limit: a title of 30 keeps 23 and the "…", 24 in all, while one of
  // exactly 24 stays whole.
  return title.size() > LongestTitle ? title.left(LongestTitle - 1) + QChar(0x2026) : title;
}

int TDocumentModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRowCount; }

int TDocumentModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FColCount; }

QVariant TDocumentModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FRowCount || index.column() >= FColCount) return {};
  switch (role) {
    case Qt::DisplayRole: return ListViewData(index.row(), index.column());
    case FieldTextRole: {
      // Decodes the field directly, not through ShownText() as the display does, so a copy gets
      // the text itself.
      FCodePage.Decode(FDocument.Field(index.row(), index.column()), FScratch);
      return QString::fromUtf16(FScratch.data(), static_cast<qsizetype>(FScratch.size()));
    }
    case Qt::TextAlignmentRole: {
      const bool number = FNumberColumns[static_cast<std::size_t>(index.column())];
      return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::FontRole: {
      if (index.row() != 0 || !FDocument.HasHeaderRow()) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    default: return {};
  }
}

QVariant TDocumentModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == ColumnTitleRole && orientation == Qt::Horizontal && FDocument.HasHeaderRow()) return ColumnTitle(section);
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical)
    return section < FRowCount ? QVariant(static_cast<qlonglong>(FileRowNumber(section))) : QVariant();
  QString text = QString::number(section + 1);
  if (FDocument.HasHeaderRow()) text += QString::fromUtf8(ColumnTitleFormat).arg(ColumnTitle(section));
  // The position in FSortKeys is the key's rank. Column 2 as the second of two keys reads "3", its
  // title if there is a header row, a space, the arrow and "2"; a lone key gets no rank.
  const auto key = std::find_if(FSortKeys.begin(), FSortKeys.end(),
                                [section](const TSortKey& sortKey) { return sortKey.Column == section; });
  if (key == FSortKeys.end()) return text;
  text += u' ' + KeyMark(*key);
  if (FSortKeys.size() > 1) text += QString::number(key - FSortKeys.begin() + 1);
  return text;
}

QString TDocumentModel::ListViewData(int row, int column) const {
  if (row >= FDocument.RowCount() || column >= FDocument.ColCount()) return {};
  return Decoded(FDocument.Field(row, column));
}

QString TDocumentModel::Decoded(const char* text) const {
  ShownText(FCodePage, text, FScratch);
  // fromUtf16 copies the units, so the next call may overwrite the scratch buffer.
  return QString::fromUtf16(FScratch.data(), static_cast<qsizetype>(FScratch.size()));
}

}  // namespace lorvane::ui
