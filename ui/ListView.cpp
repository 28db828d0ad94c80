#include "ui/ListView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

#include "ui/RowCopy.h"

namespace lorvane::ui {

namespace {

constexpr int RowHeight = 16;
constexpr int MinimumColumnWidth = 8;
constexpr std::int64_t LongestMeasuredField = 64;
constexpr int ColumnPadding = 14;

}  // namespace

TListView::TListView(QWidget* parent) : QTableView(parent) {
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->hide();
  // The minimum first: a default below the style's minimum would be ignored.
  verticalHeader()->setMinimumSectionSize(RowHeight);
  verticalHeader()->setDefaultSectionSize(RowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(MinimumColumnWidth);
  horizontalHeader()->setSectionsClickable(false);
}

void TListView::SetColumnWidthsFromLengths(const std::vector<std::int64_t>& lengths) {
  const int pixelsPerByte = PixelsPerByte();
  for (std::size_t column = 0; column < lengths.size(); ++column) {
    const auto length = static_cast<int>(std::min(lengths[column], LongestMeasuredField));
    setColumnWidth(static_cast<int>(column), pixelsPerByte * length + ColumnPadding);
  }
}

void TListView::WidenColumnsToTitles() {
  if (model() == nullptr) return;
  for (int column = 0; column < model()->columnCount(); ++column) {
    setColumnWidth(column, std::max(columnWidth(column), horizontalHeader()->sectionSizeHint(column)));
  }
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
// size shares the width out.
void TListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (size() == FSize) return;
  FSize = size();
  ShareWidthEqually();
}

void TListView::ShareWidthEqually() {
  if (model() == nullptr) return;
  const int columns = model()->columnCount();
  if (columns == 0) return;
  const int width = viewport()->width();
  const int share = width / columns;
  setColumnWidth(0, share + width % columns);
  for (int column = 1; column < columns; ++column) setColumnWidth(column, share);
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
