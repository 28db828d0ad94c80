#pragma once

// Answers modal dialogs from inside their own event loops, and windows that
// come up while work runs, for programs that drive the window as a user would.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace lorvane::test {

inline constexpr int DialogTimeoutMs = 5000;

// The modal dialog of type T that is up, else a shown window of that type.
template <typename T>
T* ShownWindow() {
  if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) return modal;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* shown = qobject_cast<T*>(window); shown != nullptr && shown->isVisible()) return shown;
  }
  return nullptr;
}

// Runs `handler` on the next modal dialog, or shown window, of type T once
// it has appeared. One that does not come within DialogTimeoutMs is
// reported, and whatever modal window is up instead is closed, so nothing
// hangs.
template <typename T>
void WhenModal(std::function<void(T*)> handler) {
  auto* timer = new QTimer;
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  QObject::connect(timer, &QTimer::timeout, [timer, handler, waited] {
    if (T* dialog = ShownWindow<T>()) {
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
