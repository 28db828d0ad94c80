#pragma once

#include <string>

namespace lorvane {

// Shows the saved file at `path` in the desktop's text viewer (xdg-open),
// detached. The path is handed over as one argument, never through a shell.
// A viewer that is missing or cannot start is ignored.
void OpenInNotepad(const std::string& path);

}  // namespace lorvane
