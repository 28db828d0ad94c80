// Lorvane: the desktop program.

#include <QApplication>

#include "platform/SignalCleanup.h"
#include "ui/Application.h"
#include "ui/Main.h"

int main(int argc, char** argv) {
  lorvane::InstallSignalCleanup();
  QApplication application(argc, argv);
  lorvane::ui::SetUpApplication(application);
  lorvane::ui::TFormMain FormMain;
  FormMain.showMaximized();
  return QApplication::exec();
}
