#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lorvane::ui {

// How long typing may pause before the find bar's text is looked for.
inline constexpr int FindDelayMs = 150;

// The bar above the list that finds a text in its cells: the text, buttons
// to the previous and the next cell that holds it, what was found, and a
// button that closes the bar. Enter in the text goes to the next cell,
// Shift+Enter to the previous one, Escape closes the bar.
class TFindBar final : public QFrame {
  Q_OBJECT

 public:
  explicit TFindBar(QWidget* parent);

  // Shows the bar with its text selected and in focus.
  void Open();
  QString Text() const;
  // "第 n 个，共 m 个" (`index` from 0, or -1 when no cell is shown yet), or
  // that nothing was found.
  void ShowCount(int index, int count);
  void ShowSearching();

  QLineEdit* EditFind;
  QPushButton* BtnFindPrevious;
  QPushButton* BtnFindNext;
  QLabel* LabelFound;
  QToolButton* BtnFindClose;

 signals:
  void TextChanged(const QString& text);
  void NextWanted();
  void PreviousWanted();
  void Closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lorvane::ui
