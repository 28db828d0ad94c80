#pragma once

#include <string>

namespace lorvane {

// The default path to save a loaded file's sorted rows to: "_sort" goes in
// front of the last "." of the file name ("list.tar.gz" gives
// "list.tar_sort.gz"), and a name without one gets "_sort.txt". Dots in
// folder names are left alone.
std::string MakeSaveName(const std::string& loadedPath);

}  // namespace lorvane
