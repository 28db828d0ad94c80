#pragma once

#include <QObject>

#include <functional>

#include "support/Progress.h"

class QWidget;

namespace lorvane::ui {

// Runs a command's long work (a load, a sort, a save) on a thread of its
// own, so that the window goes on painting and answering the desktop.
class TCommandWorker final : public QObject {
  Q_OBJECT

 public:
  explicit TCommandWorker(QWidget* window);

  // Runs `work` off the window's thread and returns once it has ended, with
  // the wait cursor up meanwhile. The window's events go on being handled;
  // work that lasts longer than about half a second shows the progress
  // window, titled `commandName`, whose cancel reaches `work` through its
  // progress. An exception thrown by `work` is thrown again here.
  void Run(const char* commandName, const std::function<void(TProgress&)>& work);

  bool Running() const { return FProgress != nullptr; }
  // Asks the running work to stop; it ends as if cancelled in the progress window.
  void Cancel();

  // What every run's progress also tells, on the working thread.
  void SetListener(TProgress::TListener listener) { FListener = std::move(listener); }

 private:
  QWidget* FWindow;
  TProgress* FProgress = nullptr;
  TProgress::TListener FListener;
};

}  // namespace lorvane::ui
