#pragma once

class QString;
class QWidget;

namespace lorvane::ui {

// Shows `text` in a modal message box over `owner`, with the program's title,
// the error icon and one OK button, and waits until the user closes it.
void ShowErrorBox(QWidget* owner, const QString& text);

}  // namespace lorvane::ui
