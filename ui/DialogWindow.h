#pragma once

class QApplication;
class QDialog;

namespace lorvane::ui {

// Makes `dialog` a dialog window with a title and a close button but no
// minimise or maximise button, as the window manager is told through the
// window flags.
void MakeDialogWindow(QDialog* dialog);

// Puts every dialog of `application` back at once when it is minimised, Qt's
// own (such as the save dialog's question before replacing a file) as well
// as the program's: some window managers (openbox among them) offer
// minimising whatever the flags say, and a minimised modal dialog hides the
// whole program behind it.
void KeepDialogsRestored(QApplication& application);

}  // namespace lorvane::ui
