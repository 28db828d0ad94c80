#pragma once

#include <QFuture>
#include <QUnhandledException>

#include <exception>
#include <type_traits>

namespace lorvane::ui {

// What work run by QtConcurrent returned, or what it threw, rethrown as it
// was thrown: Qt's thread pool wraps an exception of another type than its
// own QException in a QUnhandledException, which no handler of the
// exception's own type would catch.
template <typename TResult>
TResult TakeWorkResult(QFuture<TResult> future) {
  try {
    if constexpr (std::is_void_v<TResult>) {
      future.waitForFinished();
    } else {
      return future.takeResult();
    }
  } catch (const QUnhandledException& wrapped) {
    if (wrapped.exception()) std::rethrow_exception(wrapped.exception());
    throw;
  }
}

}  // namespace lorvane::ui
