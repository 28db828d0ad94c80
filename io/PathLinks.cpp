#include "io/PathLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace lorvane {

namespace {

constexpr int MaxLinkDepth = 40;
// No link target is longer than a path may be.
constexpr std::size_t MaxLinkBytes = PATH_MAX;

// Whether a link may be followed as the kernel's fs.protected_symlinks
// allows, whatever that setting is here: in a sticky folder that anyone may
// write (/tmp), only a link of this user's or of the folder's owner. Another
// user's link there may have been planted to make this program, run by
// root, replace a file of root's.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  struct stat folder {};
  if (::stat(DirectoryOf(link).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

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
    if ((stopAt && stopAt(current)) || ::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = current;
      return TIoStatus::Success();
    }
    if (!MayFollow(current, info)) {
      return TIoStatus::Failure("a symbolic link that another user owns in a shared sticky folder is not followed",
                                FailureOf(TFailureKind::ForeignLink));
    }
    // A link's reported size can be short of its target (those in /proc
    // report 64): read until the target fits with room to spare.
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = 0;
    while ((length = ::readlink(current.c_str(), target.data(), target.size())) >= 0 &&
           static_cast<std::size_t>(length) >= target.size()) {
      if (target.size() > MaxLinkBytes) return TIoStatus::FromErrno(ENAMETOOLONG);
      target.resize(target.size() * 2);
    }
    if (length < 0) return TIoStatus::FromErrno(errno);
    std::string next(target.data(), static_cast<std::size_t>(length));
    current = next.starts_with('/') ? next : DirectoryOf(current) + "/" + next;
  }
  return TIoStatus::FromErrno(ELOOP);
}

}  // namespace lorvane
