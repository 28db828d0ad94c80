#pragma once

// Answers modal dialogs from inside their own event loops, for programs that
// drive the window as a user would.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace lorvane::test {

inline constexpr int DialogTimeoutMs = 5000;

// Runs `handler` on the next modal dialog of type T once it has appeared.
// A dialog that does not come within DialogTimeoutMs is reported, and
// whatever modal window is up instead is closed, so nothing hangs.
template <typename T>
void WhenModal(std::function<void(T*)> handler) {
  auto* timer = new QTimer;
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  QObject::connect(timer, &QTimer::timeout, [timer, handler, waited] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      handler(dialog);
    } else if (waited->elapsed() > DialogTimeoutMs) {
      timer->stop();
      timer->deleteLater();
      qWarning("the expected dialog did not appear");
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
    }
  });
  timer->start(5);
}

}  // namespace lorvane::test
