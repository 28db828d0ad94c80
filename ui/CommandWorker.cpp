#include "ui/CommandWorker.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

#include "ui/ProgressWindow.h"
#include "ui/WaitCursor.h"

namespace lorvane::ui {

namespace {

// Work that ends sooner shows no progress window, so quick commands look as
// they always did.
constexpr int ProgressDelayMs = 500;

}  // namespace

TCommandWorker::TCommandWorker(QWidget* window) : QObject(window), FWindow(window) {}

void TCommandWorker::Cancel() {
  if (FProgress != nullptr) FProgress->Cancel();
}

void TCommandWorker::Run(const char* commandName, const std::function<void(TProgress&)>& work) {
  TWaitCursor wait;
  TProgress progress(FListener);
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&work, &progress, &failure] {
    try {
      work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
  }));

  QEventLoop loop;
  connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  std::unique_ptr<TFormProgress> form;
  QTimer delay;
  delay.setSingleShot(true);
  connect(&delay, &QTimer::timeout, &loop, [&] {
    form = std::make_unique<TFormProgress>(FWindow, commandName, progress);
    form->show();
  });

  FProgress = &progress;
  thread->start();
  delay.start(ProgressDelayMs);
  loop.exec();
  // The loop also ends when the application quits; the work must not
  // outlive what it works on.
  if (!thread->isFinished()) progress.Cancel();
  thread->wait();
  FProgress = nullptr;
  form.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lorvane::ui
