#include "io/DeviceOutput.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "io/PathLinks.h"

namespace lorvane {

namespace {

bool IsDevice(const struct stat& info) { return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode); }

}  // namespace

TIoStatus OpenDeviceOutput(const std::string& path, TUniqueFd& fd) {
  fd.Reset();
  // Links are followed as the safe save follows them.
  std::string resolved;
  if (TIoStatus status = FollowLinks(path, resolved); !status.Ok()) return status;
  struct stat info {};
  if (::stat(resolved.c_str(), &info) != 0 || !IsDevice(info)) return TIoStatus::Success();
  // Neither created nor truncated: should the path have become a regular
  // file meanwhile, it is left untouched, for the safe save to replace.
  TUniqueFd opened(::open(resolved.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.Valid()) return TIoStatus::FromErrno(errno);
  if (::fstat(opened.Get(), &info) != 0) return TIoStatus::FromErrno(errno);
  if (IsDevice(info)) fd = std::move(opened);
  return TIoStatus::Success();
}

}  // namespace lorvane
