#pragma once

#include <QString>

#include <string>

#include "support/IoStatus.h"

namespace lorvane::ui {

// Why something failed, in Chinese, from what the engine says of it: its
// kind and values, and for the system's refusals the error number. Only a
// failure of no known kind shows the engine's own (English) `reason`.
QString FailureText(const std::string& reason, const TFailureDetail& detail);

}  // namespace lorvane::ui
