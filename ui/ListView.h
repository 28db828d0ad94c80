#pragma once

#include <QTableView>

#include <cstdint>
#include <vector>

namespace lorvane::ui {

// The report list: compact rows, grid lines, whole rows selected (with
// Shift and Ctrl, and Ctrl+A for all), Ctrl+C copying the selected rows,
// each row's number in the file at its left. Every column is at least as
// wide as its longest field was measured at the load; whenever the list
// changes size, the width left over beyond those is shared equally among
// the columns, the first taking what the division leaves. (A scroll bar
// coming or going only narrows or widens the viewport; that is no change of
// size.) Tab leaves the list for the next control instead of moving
// between cells.
class TListView final : public QTableView {
  Q_OBJECT

 public:
  explicit TListView(QWidget* parent);

  // Sets the width of every column from the length in bytes of its longest
  // field, at the list font's width per byte, and spreads the list's width
  // over them.
  void SetColumnWidthsFromLengths(const std::vector<std::int64_t>& lengths);
  // Widens each column that is narrower than its title, so that titles
  // taken from a header row can be read, where all then still fit in the
  // list; wider columns stay as they are.
  void WidenColumnsToTitles();
  // Makes the row numbers' column wide enough for `rows` rows' numbers.
  void FitRowNumbers(std::int64_t rows);

 signals:
  // A column's header was clicked, with Shift held down or not.
  void HeaderClicked(int column, bool shift);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SpreadWidth();
  int WidthForColumns() const;
  // Puts the selected rows on the clipboard, as spreadsheets paste them.
  void CopySelectedRows();
  int PixelsPerByte() const;

  QSize FSize;
  std::vector<int> FLeastWidths;
};

}  // namespace lorvane::ui
