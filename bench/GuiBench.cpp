// Times the desktop program's window on a big file, under the offscreen
// platform: how long the list takes to show the rows once the core has
// loaded them; how long a sort by two keys takes from the dialog's OK to the
// repainted list, and the longest the window's thread went without running
// a 50 ms timer meanwhile; and, for an open, a sort and a save, how long the
// window takes to be usable again after 取消 in the progress window.
// Usage: lorvane-gui-bench FILE

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "support/FileDialogInput.h"
#include "support/KeyRowControls.h"
#include "support/WhenModal.h"
#include "ui/Application.h"
#include "ui/FindBar.h"
#include "ui/ListView.h"
#include "ui/Main.h"
#include "ui/ProgressWindow.h"
#include "ui/SetSortKey.h"
#include "ui/Strings.h"

namespace {

constexpr int TickMs = 50;
// How long a command runs before 取消 is clicked.
constexpr int CancelAfterMs = 1000;

double Seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

QByteArray CancelSeconds(const QElapsedTimer& timer) {
  return timer.isValid() ? QByteArray::number(Seconds(timer), 'f', 3) + " s" : QByteArray("(ended sooner)");
}

// The longest time between two ticks of a timer on the window's thread.
class TTickGaps {
 public:
  TTickGaps() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      FLongest = std::max(FLongest, FSince.nsecsElapsed());
      FSince.start();
    });
  }
  void Start() {
    FLongest = 0;
    FSince.start();
    FTimer.start(TickMs);
  }
  double Stop() {
    FTimer.stop();
    return static_cast<double>(std::max(FLongest, FSince.nsecsElapsed())) / 1e6;
  }

 private:
  QTimer FTimer;
  QElapsedTimer FSince;
  qint64 FLongest = 0;
};

void AnswerFileDialog(const QString& path, const std::function<void()>& accepted = {}) {
  lorvane::test::WhenModal<QFileDialog>([path, accepted](QFileDialog* dialog) {
    lorvane::test::TypePath(dialog, path);
    if (accepted) accepted();
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
  });
}

// Column 2 descending, then column 1 ascending.
void AnswerSortDialog(const std::function<void()>& accepted) {
  lorvane::test::WhenModal<lorvane::ui::TFormSetSortKey>([accepted](lorvane::ui::TFormSetSortKey* dialog) {
    lorvane::test::KeyCombo(dialog, 0)->setCurrentIndex(2);
    lorvane::test::DescButton(dialog, 0)->setChecked(true);
    lorvane::test::KeyCombo(dialog, 1)->setCurrentIndex(1);
    accepted();
    dialog->BtnOK->click();
  });
}

// Clicks 取消 once the command has run CancelAfterMs, starting `timer`;
// `timer` stays invalid when the command ends sooner.
void CancelLater(QElapsedTimer& timer) {
  timer.invalidate();
  lorvane::test::WhenModal<lorvane::ui::TFormProgress>([&timer](lorvane::ui::TFormProgress* form) {
    QTimer::singleShot(CancelAfterMs, form, [&timer, form] {
      timer.start();
      form->BtnCancel->click();
    });
  });
}

}  // namespace

// Clicks `button` and returns once the command it starts has ended:
// commands end on the window's event loop, after the click returns.
void ClickAndWait(lorvane::ui::TFormMain& window, QPushButton* button) {
  bool ended = false;
  QEventLoop loop;
  const QMetaObject::Connection connection = QObject::connect(&window, &lorvane::ui::TFormMain::CommandEnded, [&] {
    ended = true;
    loop.quit();
  });
  button->click();
  if (!ended) loop.exec();
  QObject::disconnect(connection);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: lorvane-gui-bench FILE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  lorvane::ui::SetUpApplication(application);
  const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

  QElapsedTimer timer;
  lorvane::ui::TFormMain window;
  window.SetViewerStart([](const std::string&) {});
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();

  // The list's part of an open starts where the loaded document is handed
  // to the list: the last model reset before the rows are painted.
  QElapsedTimer listTimer;
  QObject::connect(window.ListView->model(), &QAbstractItemModel::modelAboutToBeReset,
                   [&listTimer] { listTimer.start(); });
  AnswerFileDialog(path, [&timer] { timer.start(); });
  ClickAndWait(window, window.BtnOpen);
  window.ListView->viewport()->repaint();
  const double open = Seconds(timer);
  const double list = Seconds(listTimer);
  const auto rows = static_cast<long long>(window.Document().RowCount());

  TTickGaps gaps;
  AnswerSortDialog([&] {
    timer.start();
    gaps.Start();
  });
  ClickAndWait(window, window.BtnSort);
  window.ListView->viewport()->repaint();
  const double sort = Seconds(timer);
  const double longestGap = gaps.Stop();

  // A text in no cell: the find bar's search looks at every one, beside
  // the window.
  window.FindBar->Open();
  gaps.Start();
  timer.start();
  window.FindBar->EditFind->setText(QStringLiteral("§无此文字§"));
  while (window.FindBar->LabelFound->text() != QString::fromUtf8(lorvane::ui::FindNothing)) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const double find = Seconds(timer);
  const double longestFindGap = gaps.Stop();
  window.FindBar->BtnFindClose->click();

  QElapsedTimer cancelTimer;
  CancelLater(cancelTimer);
  AnswerSortDialog([] {});
  ClickAndWait(window, window.BtnSort);
  const QByteArray sortCancel = CancelSeconds(cancelTimer);

  const QString savePath = path + QStringLiteral(".cancelled-save");
  CancelLater(cancelTimer);
  AnswerFileDialog(savePath);
  ClickAndWait(window, window.BtnSave);
  const QByteArray saveCancel = CancelSeconds(cancelTimer);
  QFile::remove(savePath);

  CancelLater(cancelTimer);
  AnswerFileDialog(path);
  ClickAndWait(window, window.BtnOpen);
  const QByteArray openCancel = CancelSeconds(cancelTimer);

  std::printf("rows %lld\n", rows);
  std::printf("open: %.3f s in all, of which the list, from the loaded document to the painted rows, %.3f s\n", open,
              list);
  std::printf("sort by two keys, OK to repainted list: %.3f s\n", sort);
  std::printf("longest gap between ticks of a %d ms timer during that sort: %.0f ms\n", TickMs, longestGap);
  std::printf("find a text in no cell, typed to 没有找到 (of which the pause for typing): %.3f s (%d ms)\n", find,
              lorvane::ui::FindDelayMs);
  std::printf("longest gap between ticks of a %d ms timer during that find: %.0f ms\n", TickMs, longestFindGap);
  std::printf("from 取消 to a usable window, %d ms into the command: sort %s, save %s, open %s\n", CancelAfterMs,
              sortCancel.constData(), saveCancel.constData(), openCancel.constData());
  return 0;
}
