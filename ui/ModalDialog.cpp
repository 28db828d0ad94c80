/*
 * Gives the program's dialogs a shared way to end: Escape is swallowed, and a close through
 * QDialog comes out as ModalCancel.
 */
#include "ui/ModalDialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include "ui/DialogWindow.h"
#include "ui/ModalResult.h"

namespace lorvane::ui {

TModalDialog::TModalDialog(QWidget* owner) : QDialog(owner) {
  MakeDialogWindow(this);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TModalDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

// QDialog's close event calls this; the base version would make exec() return 0, which is neither
// ModalOk nor ModalCancel.
void TModalDialog::reject() { done(ModalCancel); }

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const QRect& bounds) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(bounds);
  return button;
}

}  // namespace lorvane::ui
