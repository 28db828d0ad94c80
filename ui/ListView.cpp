#include "ui/ListView.h"

#include <QHeaderView>

#include <algorithm>

namespace lorvane::ui {

namespace {

constexpr int RowHeight = 16;
constexpr int MinimumColumnWidth = 8;
constexpr std::int64_t LongestMeasuredField = 64;
constexpr int PixelsPerByte = 6;
constexpr int ColumnPadding = 14;

}  // namespace

TListView::TListView(QWidget* parent) : QTableView(parent) {
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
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
  for (std::size_t column = 0; column < lengths.size(); ++column) {
    const auto length = static_cast<int>(std::min(lengths[column], LongestMeasuredField));
    setColumnWidth(static_cast<int>(column), PixelsPerByte * length + ColumnPadding);
  }
}

void TListView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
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

}  // namespace lorvane::ui
