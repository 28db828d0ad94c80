#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace lorvane::ui {

// A count as the window says it, in groups of three digits: "2,183,392".
inline QString CountText(std::int64_t count) {
  return QLocale(QLocale::Chinese, QLocale::China).toString(static_cast<qlonglong>(count));
}

}  // namespace lorvane::ui
