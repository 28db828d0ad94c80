/*
 * Derives the default save path by string work alone, without touching the disk.
 */
#include "output/SaveName.h"

namespace lorvane {

std::string MakeSaveName(const std::string& loadedPath) {
  const auto slash = loadedPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = loadedPath.rfind('.');
  // "a.b/list" has its last dot before nameStart, so it gives "a.b/list_sort.txt".
  if (dot == std::string::npos || dot < nameStart) return loadedPath + "_sort.txt";
  return loadedPath.substr(0, dot) + "_sort" + loadedPath.substr(dot);
}

}  // namespace lorvane
