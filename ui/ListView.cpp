#include "ui/ListView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <numeric>

#include "ui/DocumentModel.h"
#include "ui/RowCopy.h"

namespace lorvane::ui {

namespace {

constexpr int RowHeight = 16;
constexpr int MinimumColumnWidth = 8;
constexpr std::int64_t LongestMeasuredField = 64;
constexpr int ColumnPadding = 14;

// A column header too narrow for its whole text shortens the title taken
// from the header row with "…", so that the column's number and its key's
// arrow and rank stay in view.
class TListHeader final : public QHeaderView {
 public:
  explicit TListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    const QString title = model()->headerData(logicalIndex, orientation(), TDocumentModel::ColumnTitleRole).toString();
    const int room = sectionSize(logicalIndex) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    const int at = title.isEmpty() ? -1 : static_cast<int>(option->text.indexOf(title));
    if (at < 0 || option->fontMetrics.horizontalAdvance(option->text) <= room) return;
    QString rest = option->text;
    rest.remove(at, title.size());
    const int titleRoom = std::max(0, room - option->fontMetrics.horizontalAdvance(rest));
    option->text = rest.insert(at, option->fontMetrics.elidedText(title, Qt::ElideRight, titleRoom));
  }
};

}  // namespace

TListView::TListView(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new TListHeader(this));
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTabKeyNavigation(false);
  // The minimum first: a default below the style's minimum would be ignored.
  verticalHeader()->setMinimumSectionSize(RowHeight);
  verticalHeader()->setDefaultSectionSize(RowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionsClickable(false);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  horizontalHeader()->setMinimumSectionSize(MinimumColumnWidth);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    emit HeaderClicked(column, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
  });
  FitRowNumbers(0);
}

void TListView::SetColumnWidthsFromLengths(const std::vector<std::int64_t>& lengths) {
  const int pixelsPerByte = PixelsPerByte();
  FLeastWidths.clear();
  for (const std::int64_t length : lengths) {
    FLeastWidths.push_back(pixelsPerByte * static_cast<int>(std::min(length, LongestMeasuredField)) + ColumnPadding);
  }
  SpreadWidth();
}

void TListView::WidenColumnsToTitles() {
  if (model() == nullptr) return;
  std::vector<int> widths;
  for (int column = 0; column < model()->columnCount(); ++column) {
    widths.push_back(std::max(columnWidth(column), horizontalHeader()->sectionSizeHint(column)));
  }
  // Never past the list's edge: a header that does not fit shortens its title.
  if (std::accumulate(widths.begin(), widths.end(), 0) > WidthForColumns()) return;
  for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
}

// Numbers in the file's order are not the ones the header would measure
// (it looks at a few rows only), so the width is the widest number's.
void TListView::FitRowNumbers(std::int64_t rows) {
  const int digits = static_cast<int>(QString::number(std::max<std::int64_t>(rows, 1)).size());
  const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, verticalHeader());
  verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QString(digits, u'9')) + margin + 4);
}

// The font's printable ASCII characters' average width, rounded up: for
// SimSun at 12 pixels, whose Latin characters are all alike, 6 pixels.
int TListView::PixelsPerByte() const {
  QString ascii;
  for (char16_t character = u' ' + 1; character < 0x7f; ++character) ascii += QChar(character);
  const int total = fontMetrics().horizontalAdvance(ascii);
  const auto count = static_cast<int>(ascii.size());
  return (total + count - 1) / count;
}

// The viewport's resizes reach here too; only a change of the list's own
// size spreads the width.
void TListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (size() == FSize) return;
  FSize = size();
  SpreadWidth();
}

void TListView::SpreadWidth() {
  if (model() == nullptr) return;
  const int columns = std::min(model()->columnCount(), static_cast<int>(FLeastWidths.size()));
  if (columns == 0) return;
  const int least = std::accumulate(FLeastWidths.begin(), FLeastWidths.begin() + columns, 0);
  const int spare = std::max(0, WidthForColumns() - least);
  const int share = spare / columns;
  for (int column = 0; column < columns; ++column) {
    setColumnWidth(column,
                   FLeastWidths[static_cast<std::size_t>(column)] + share + (column == 0 ? spare % columns : 0));
  }
}

// The viewport's width once the vertical scroll bar has come or gone for the
// rows shown, which may not have happened yet when a load has just ended.
int TListView::WidthForColumns() const {
  const int frame = 2 * frameWidth();
  const int rowsHeight = height() - frame - horizontalHeader()->sizeHint().height();
  const bool scrolls =
      static_cast<std::int64_t>(model()->rowCount()) * verticalHeader()->defaultSectionSize() > rowsHeight;
  const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) : 0;
  return width() - frame - verticalHeader()->width() - bar;
}

// The view's own copy takes the current cell alone.
void TListView::keyPressEvent(QKeyEvent* event) {
  if (event != QKeySequence::Copy) return QTableView::keyPressEvent(event);
  CopySelectedRows();
  event->accept();
}

void TListView::CopySelectedRows() {
  if (model() == nullptr || !selectionModel()->hasSelection()) return;
  QApplication::clipboard()->setText(RowsAsTabSeparated(*model(), selectionModel()->selection()));
}

}  // namespace lorvane::ui
