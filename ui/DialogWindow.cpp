#include "ui/DialogWindow.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace lorvane::ui {

namespace {

// Undoes a minimising of the dialog it watches.
class TStayRestored final : public QObject {
  Q_OBJECT

 public:
  explicit TStayRestored(QDialog* dialog) : QObject(dialog), FDialog(dialog) {}

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange && FDialog->isMinimized()) {
      // After the state change has been handled: the platform window then
      // knows it is minimised and maps it again.
      QTimer::singleShot(0, FDialog, [dialog = FDialog] {
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->activateWindow();
      });
    }
    return false;
  }

 private:
  QDialog* FDialog;
};

}  // namespace

void MakeDialogWindow(QDialog* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->installEventFilter(new TStayRestored(dialog));
}

}  // namespace lorvane::ui

#include "DialogWindow.moc"
