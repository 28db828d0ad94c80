#pragma once

class QApplication;

namespace lorvane::ui {

// Title, font, dialogs that stay restored and the Chinese translation of
// Qt's own dialogs, for the program and for anything that drives its windows.
void SetUpApplication(QApplication& application);

}  // namespace lorvane::ui
