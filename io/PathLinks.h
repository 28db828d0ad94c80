#pragma once

#include <functional>
#include <string>

#include "support/IoStatus.h"

namespace lorvane {

// The folder part of `path`: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);

// Follows `path` while it is a symbolic link, link after link (a relative
// target counts from the link's folder), and puts where it ends in
// `resolved`: a path that is not a link, or does not exist. Stops early at
// the first path along the way, `path` itself included, for which `stopAt`
// is true. Fails on a loop of links or a link that cannot be read, and on a
// link in a sticky folder that anyone may write (such as /tmp) whose owner
// is neither this user nor the folder's owner, as the kernel's
// fs.protected_symlinks refuses it.
TIoStatus FollowLinks(const std::string& path, std::string& resolved,
                      const std::function<bool(const std::string&)>& stopAt = nullptr);

}  // namespace lorvane
