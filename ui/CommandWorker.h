#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "support/Progress.h"
#include "ui/ProgressWindow.h"
#include "ui/WaitCursor.h"
#include "ui/WorkResult.h"

class QWidget;

namespace lorvane::ui {

// Runs a command's long work (a load, a sort, a save) on a thread of its
// own, so that the window goes on painting and answering the desktop. One
// work at a time: the window's commands are off while one runs.
class TCommandWorker final : public QObject {
  Q_OBJECT

 public:
  explicit TCommandWorker(QWidget* window);
  // Cancels the work and waits for it: it must not outlive what it works on.
  ~TCommandWorker() override;

  // Starts `work` off the window's thread and returns at once, with the wait
  // cursor up until it ends. Work that lasts longer than about half a second
  // shows the progress window, titled `commandName`, counting `steps`, whose
  // cancel reaches `work` through its progress. The future holds what
  // `work` returned, or what it threw, as it threw it; it is settled on the
  // window's thread, from its event loop, never before Run has returned.
  template <typename TWork>
  auto Run(const char* commandName, TWorkSteps steps, TWork work) -> QFuture<std::invoke_result_t<TWork&, TProgress&>>;

  bool Running() const { return FProgress != nullptr; }
  // Asks the running work to stop; it ends as if cancelled in the progress window.
  void Cancel();
  // Cancels the running work and waits until it has stopped.
  void Stop();

  // What every run's progress also tells, on the working thread.
  void SetListener(TProgress::TListener listener) { FListener = std::move(listener); }

 private:
  TProgress& Begin(const char* commandName, TWorkSteps steps);
  void End();

  QWidget* FWindow;
  QThreadPool FPool;
  QTimer FProgressDelay;
  const char* FCommandName = "";
  TWorkSteps FSteps;
  std::unique_ptr<TProgress> FProgress;
  std::unique_ptr<TFormProgress> FProgressForm;
  std::optional<TWaitCursor> FWaitCursor;
  TProgress::TListener FListener;
};

template <typename TWork>
auto TCommandWorker::Run(const char* commandName, TWorkSteps steps, TWork work)
    -> QFuture<std::invoke_result_t<TWork&, TProgress&>> {
  using TResult = std::invoke_result_t<TWork&, TProgress&>;
  TProgress& progress = Begin(commandName, std::move(steps));
  // The watcher tells of the end through the event loop, however soon it
  // comes; the future handed back is settled there, on the window's thread.
  auto* watcher = new QFutureWatcher<TResult>(this);
  auto ended = std::make_shared<QPromise<TResult>>();
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, ended] {
    End();
    watcher->deleteLater();
    ended->start();
    try {
      if constexpr (std::is_void_v<TResult>) {
        TakeWorkResult(watcher->future());
      } else {
        ended->addResult(TakeWorkResult(watcher->future()));
      }
    } catch (...) {
      ended->setException(std::current_exception());
    }
    ended->finish();
  });
  watcher->setFuture(
      QtConcurrent::run(&FPool, [&progress, work = std::move(work)]() mutable { return work(progress); }));
  return ended->future();
}

}  // namespace lorvane::ui
