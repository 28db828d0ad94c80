#include "output/Notepad.h"

#include "output/Launcher.h"

namespace lorvane {

namespace {

constexpr const char* TextViewer = "xdg-open";

}  // namespace

void OpenInNotepad(const std::string& path) {
  const std::string viewer = FindProgram(TextViewer);
  if (viewer.empty()) return;
  // A relative name starting with "-" would read as an option to the viewer.
  StartDetached(viewer, {path.starts_with('-') ? "./" + path : path});
}

}  // namespace lorvane
