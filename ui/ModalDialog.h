#pragma once

#include <QDialog>
#include <QRect>

class QPushButton;

namespace lorvane::ui {

// What this program's own dialogs have in common: a fixed-size dialog window
// (see MakeDialogWindow) whose title bar close button cancels, and no button
// that Escape presses, so Escape does nothing. exec() returns ModalOk or
// ModalCancel.
class TModalDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TModalDialog(QWidget* owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
};

// A push button named `name` at `bounds` in `parent`.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const QRect& bounds);

}  // namespace lorvane::ui
