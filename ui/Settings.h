#pragma once

#include <QString>

namespace lorvane::ui {

// What the window remembers from one run to the next, in the user's
// configuration folder.

// The collation of the sort order last chosen ("" for the locale's).
QString SavedCollation();
void SaveCollation(const QString& collation);

// Whether texts were last compared without regard to case and width.
bool SavedIgnoreCase();
void SaveIgnoreCase(bool ignoreCase);

// The folder a file was last opened from; empty before the first.
QString LastOpenFolder();
void SaveLastOpenFolder(const QString& folder);

// Whether a save shows the saved file in the desktop's viewer; at first it does.
bool ViewerOn();
void SaveViewerOn(bool on);

}  // namespace lorvane::ui
