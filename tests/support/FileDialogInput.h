#pragma once

// Typing into Qt's own file dialog, for programs that drive the window as a
// user would.

#include <QFileDialog>
#include <QLineEdit>

namespace lorvane::test {

// The name box of Qt's own file dialog.
inline QLineEdit* NameBox(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Types `path` whole into a file dialog's name box, as a user may. (The
// dialog lists folders in the background, so a bare name could still be
// taken as one in the folder it showed before.)
inline void TypePath(QFileDialog* dialog, const QString& path) { NameBox(dialog)->setText(path); }

}  // namespace lorvane::test
