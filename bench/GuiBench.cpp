// Times the desktop program's window on a big file, under the offscreen
// platform: how long the list takes to show the rows once the core has
// loaded them, and how long a sort by two keys takes from the dialog's OK to
// the repainted list.
// Usage: lorvane-gui-bench FILE

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "ui/Application.h"
#include "ui/ListView.h"
#include "ui/Main.h"
#include "ui/SetSortKey.h"
#include "ui/WhenModal.h"

namespace {

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: lorvane-gui-bench FILE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  lorvane::ui::SetUpApplication(application);
  const QString path = QString::fromLocal8Bit(argv[1]);

  QElapsedTimer timer;
  lorvane::ui::TFormMain window;
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();

  // The list's part of an open starts where the loaded document is handed
  // to the list: the last model reset before the rows are painted.
  QElapsedTimer listTimer;
  QObject::connect(window.ListView->model(), &QAbstractItemModel::modelAboutToBeReset, [&listTimer] {
    listTimer.start();
  });
  lorvane::ui::WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    timer.start();
    static_cast<QDialog*>(dialog)->accept();
  });
  window.BtnOpen->click();
  window.ListView->viewport()->repaint();
  const double open = Seconds(timer);
  const double list = Seconds(listTimer);

  double sort = 0;
  lorvane::ui::WhenModal<lorvane::ui::TFormSetSortKey>([&](lorvane::ui::TFormSetSortKey* dialog) {
    // Column 2 descending, then column 1 ascending.
    auto* first = (*dialog->KeyCombos)[0];
    auto* second = (*dialog->KeyCombos)[1];
    first->setCurrentIndex(2);
    first->parentWidget()->findChildren<QRadioButton*>().at(1)->setChecked(true);
    second->setCurrentIndex(1);
    timer.start();
    dialog->BtnOK->click();
  });
  window.BtnSort->click();
  window.ListView->viewport()->repaint();
  sort = Seconds(timer);

  std::printf("rows %lld\n", static_cast<long long>(window.Document().RowCount()));
  std::printf("open: %.3f s in all, of which the list, from the loaded document to the painted rows, %.3f s\n", open,
              list);
  std::printf("sort by two keys, OK to repainted list: %.3f s\n", sort);
  return 0;
}
