#include "ui/ModalDialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include "ui/DialogWindow.h"
#include "ui/ModalResult.h"

namespace lorvane::ui {

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

}  // namespace

TModalDialog::TModalDialog(QWidget* owner) : QDialog(owner) {
  MakeDialogWindow(this);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TModalDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

void TModalDialog::reject() { done(ModalCancel); }

QPushButton* MakeButton(QWidget* parent, const char* caption, int left, int top) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setGeometry(left, top, ButtonWidth, ButtonHeight);
  return button;
}

}  // namespace lorvane::ui
