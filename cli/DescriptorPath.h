#pragma once

#include <optional>
#include <string>

namespace lorvane {

// The open descriptor of this process that `path` names, when it is one of
// the names the system gives to open descriptors (/dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N,
// /proc/PID/fd/N with this process's PID) or a symbolic link leading to one.
// Such a path stands for the descriptor as it is: a shell's redirection to a
// file at its current place, a pipe. Nothing for any other path, or when
// that descriptor is not open.
std::optional<int> DescriptorNamedBy(const std::string& path);

}  // namespace lorvane
