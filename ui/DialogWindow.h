#pragma once

class QDialog;

namespace lorvane::ui {

// Makes `dialog` a dialog window with a title and a close button but no
// minimise or maximise button, as the window manager is told through the
// window flags. Some window managers (openbox among them) offer minimising
// whatever the flags say; minimising a modal dialog hides the whole program
// behind it, so the dialog also puts itself back at once when minimised.
void MakeDialogWindow(QDialog* dialog);

}  // namespace lorvane::ui
