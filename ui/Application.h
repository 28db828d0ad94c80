#pragma once

class QApplication;

namespace lorvane::ui {

// Title, font and the Chinese translation of Qt's own dialogs, for the
// program and for anything that drives its windows.
void SetUpApplication(QApplication& application);

}  // namespace lorvane::ui
