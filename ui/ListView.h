#pragma once

#include <QTableView>

namespace lorvane::ui {

// The report list: compact rows, grid lines, whole rows selected (with
// Shift and Ctrl, and Ctrl+A for all), Ctrl+C copying the selected rows.
// Whenever it changes size its columns share its width equally, the first
// taking what the division leaves over. (A scroll bar coming or going only
// narrows or widens the viewport; that is no change of size.)
class TListView final : public QTableView {
  Q_OBJECT

 public:
  explicit TListView(QWidget* parent);

  // Sets the width of every column from the length in bytes of its longest
  // field, at the list font's width per byte; these widths hold until the
  // list is next resized.
  void SetColumnWidthsFromLengths(const std::vector<std::int64_t>& lengths);
  // Widens each column that is narrower than its title, so that titles
  // taken from a header row can be read; wider columns stay as they are.
  void WidenColumnsToTitles();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShareWidthEqually();
  // Puts the selected rows on the clipboard, as spreadsheets paste them.
  void CopySelectedRows();
  int PixelsPerByte() const;

  QSize FSize;
};

}  // namespace lorvane::ui
