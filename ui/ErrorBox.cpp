/*
 * Runs a message box in a nested event loop; its window flags are set before it is shown.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>

#include "ui/DialogWindow.h"
#include "ui/Strings.h"

namespace lorvane::ui {

void ShowErrorBox(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), text, QMessageBox::Ok, owner);
  MakeDialogWindow(&box);
  box.exec();
}

}  // namespace lorvane::ui
