#include "ui/CommandWorker.h"

namespace lorvane::ui {

namespace {

// Work that ends sooner shows no progress window: a quick command just
// happens, without a window flashing up and away.
constexpr int ProgressDelayMs = 500;

}  // namespace

TCommandWorker::TCommandWorker(QWidget* window) : QObject(window), FWindow(window) {
  FPool.setMaxThreadCount(1);
  FProgressDelay.setSingleShot(true);
  FProgressDelay.setInterval(ProgressDelayMs);
  connect(&FProgressDelay, &QTimer::timeout, this, [this] {
    FProgressForm = std::make_unique<TFormProgress>(FWindow, FCommandName, *FProgress, FSteps);
    FProgressForm->show();
  });
}

TCommandWorker::~TCommandWorker() { Stop(); }

void TCommandWorker::Cancel() {
  if (FProgress != nullptr) FProgress->Cancel();
}

void TCommandWorker::Stop() {
  Cancel();
  FPool.waitForDone();
}

TProgress& TCommandWorker::Begin(const char* commandName, TWorkSteps steps) {
  FCommandName = commandName;
  FSteps = std::move(steps);
  FWaitCursor.emplace();
  FProgress = std::make_unique<TProgress>(FListener);
  FProgressDelay.start();
  return *FProgress;
}

void TCommandWorker::End() {
  FProgressDelay.stop();
  FProgressForm.reset();
  FProgress.reset();
  FWaitCursor.reset();
}

}  // namespace lorvane::ui
