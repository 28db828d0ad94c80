/*
 * Tells whether a path is another name for one of this process's open descriptors. Links are
 * followed one at a time, and each name is matched against the known descriptor forms before it is
 * resolved further. The number found counts only if that descriptor is open.
 */
#include "platform/DescriptorPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "platform/PathLinks.h"

namespace lorvane {

namespace {

std::optional<int> DescriptorNumber(std::string_view name) {
  if (name == "/dev/stdin") return STDIN_FILENO;
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  const std::string ownProcess = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(ownProcess)}) {
    if (!name.starts_with(folder)) continue;
    const std::string_view number = name.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    // The whole rest must be a number: "/dev/fd/3" gives 3, while "3x", "-1" and an empty rest
    // give none.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || fd < 0) return std::nullopt;
    return fd;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> DescriptorNamedBy(const std::string& path) {
  std::string resolved;
  // Entries under /proc/self/fd are links themselves, so following one instead of stopping at it
  // would lose the number.
  const auto isDescriptor = [](const std::string& name) { return DescriptorNumber(name).has_value(); };
  if (!FollowLinks(path, resolved, isDescriptor).Ok()) return std::nullopt;
  const std::optional<int> fd = DescriptorNumber(resolved);
  if (!fd || ::fcntl(*fd, F_GETFD) == -1) return std::nullopt;
  return fd;
}

}  // namespace lorvane
