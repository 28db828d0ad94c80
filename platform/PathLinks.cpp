/*
 * Resolves the last component of a path through its symbolic links, one per step, until a name is
 * no link or the caller's test accepts it. Links among the folders before it stay in the result.
 */
#include "platform/PathLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace lorvane {

namespace {

constexpr int MaxLinkDepth = 40;

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

TIoStatus FollowLinks(const std::string& path, std::string& resolved,
                      const std::function<bool(const std::string&)>& stopAt) {
  std::string current = path;
  for (int depth = 0; depth < MaxLinkDepth; ++depth) {
    struct stat info {};
    // A failing lstat also ends the walk with success, so a file yet to be created resolves to its
    // own path.
    if ((stopAt && stopAt(current)) || ::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = current;
      return TIoStatus::Success();
    }
    // One byte more than the link's reported length: a result that fills the buffer may have been
    // cut short and is refused below.
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) return TIoStatus::FromErrno(errno);
    if (static_cast<std::size_t>(length) >= target.size()) return TIoStatus::FromErrno(ENAMETOOLONG);
    std::string next(target.data(), static_cast<std::size_t>(length));
    // A relative target counts from the link's folder: "/a/b" pointing to "c" gives "/a/c".
    current = next.starts_with('/') ? next : DirectoryOf(current) + "/" + next;
  }
  return TIoStatus::FromErrno(ELOOP);
}

}  // namespace lorvane
