#include "ui/DialogWindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace lorvane::ui {

namespace {

// Undoes the minimising of any dialog.
class TDialogsStayRestored final : public QObject {
  Q_OBJECT

 public:
  explicit TDialogsStayRestored(QObject* parent) : QObject(parent) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowStateChange) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isMinimized()) return false;
    // After the state change has been handled: the platform window then
    // knows it is minimised and maps it again.
    QTimer::singleShot(0, dialog, [dialog] {
      dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
      dialog->activateWindow();
    });
    return false;
  }
};

}  // namespace

void MakeDialogWindow(QDialog* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void KeepDialogsRestored(QApplication& application) {
  application.installEventFilter(new TDialogsStayRestored(&application));
}

}  // namespace lorvane::ui

#include "DialogWindow.moc"
