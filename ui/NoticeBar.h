#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace lorvane::ui {

// A bar above the list that tells the user something about the loaded file
// without stopping them: a text, an optional button that acts on it, and a
// button that closes the bar.
class TNoticeBar final : public QFrame {
  Q_OBJECT

 public:
  explicit TNoticeBar(QWidget* parent);

  // Shows `text`, with a button captioned `action` unless that is empty.
  void ShowNotice(const QString& text, const QString& action = {});

 signals:
  void ActionClicked();

 private:
  QLabel* FText;
  QPushButton* FAction;
};

}  // namespace lorvane::ui
