#pragma once

#include <QDialog>

class QPushButton;

namespace lorvane::ui {

// What this program's own dialogs have in common: a fixed-size dialog window
// (see MakeDialogWindow) whose title bar close button cancels, and no button
// that Escape presses, so Escape does nothing. exec() returns ModalOk or
// ModalCancel.
class TModalDialog : public QDialog {
 public:
  explicit TModalDialog(QWidget* owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
};

// A push button of the standard 75 × 25 pixels at (left, top) in `parent`.
QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top);

}  // namespace lorvane::ui
