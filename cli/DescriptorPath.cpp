/*
 * Turns a path into the number of one of this process's open descriptors, or into nothing.
 * DescriptorNumber matches spellings only; DescriptorOf tries it on the name as written and then
 * with the folder resolved. DescriptorNamedBy hands that test to FollowLinks, because an entry
 * under /proc/self/fd is itself a link, and its target is the file behind the descriptor.
 */
#include "cli/DescriptorPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "io/PathLinks.h"

namespace lorvane {

namespace {

std::optional<int> DescriptorNumber(std::string_view name) {
  if (name == "/dev/stdin") return STDIN_FILENO;
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  // Only this process's PID is spelled out, so another process's descriptor 1 is not taken for
  // ours.
  const std::string pid = std::to_string(::getpid());
  const std::string ownProcess = "/proc/" + pid + "/fd/";
  const std::string ownMainThread = "/proc/" + pid + "/task/" + pid + "/fd/";
  for (const std::string_view folder :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"), std::string_view("/proc/thread-self/fd/"),
        std::string_view(ownProcess), std::string_view(ownMainThread)}) {
    if (!name.starts_with(folder)) continue;
    const std::string_view number = name.substr(folder.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    // The whole rest must be a number that fits an int: "/dev/fd/", "/dev/fd/1x" and "/dev/fd/-1"
    // name nothing.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || fd < 0) return std::nullopt;
    return fd;
  }
  return std::nullopt;
}

// The descriptor that `name` names as written, or else once its folder is
// resolved: "/proc/self/./fd/1", "/proc/self/fd//1" and a folder link to
// /proc/self/fd name descriptor 1 as much as "/dev/fd/1" does.
std::optional<int> DescriptorOf(const std::string& name) {
  if (const std::optional<int> fd = DescriptorNumber(name)) return fd;
  const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(DirectoryOf(name).c_str(), nullptr), &std::free);
  if (!folder) return std::nullopt;
  // The last component stays unresolved, since it may be the descriptor's link.
  return DescriptorNumber(std::string(folder.get()) + "/" + name.substr(name.rfind('/') + 1));
}

}  // namespace

std::optional<int> DescriptorNamedBy(const std::string& path) {
  std::string resolved;
  const auto isDescriptor = [](const std::string& name) { return DescriptorOf(name).has_value(); };
  if (!FollowLinks(path, resolved, isDescriptor).Ok()) return std::nullopt;
  const std::optional<int> fd = DescriptorOf(resolved);
  // F_GETFD fails on a number that is not open.
  if (!fd || ::fcntl(*fd, F_GETFD) == -1) return std::nullopt;
  return fd;
}

}  // namespace lorvane
