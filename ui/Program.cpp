// Lorvane: the desktop program.

#include <QApplication>

#include "ui/Application.h"
#include "ui/Main.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  lorvane::ui::SetUpApplication(application);
  lorvane::ui::TFormMain FormMain;
  FormMain.showMaximized();
  return QApplication::exec();
}
