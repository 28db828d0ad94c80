#include "platform/TempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lorvane {

namespace {

constexpr mode_t OwnerOnly = 0600;

}  // namespace

std::string DefaultTemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

TIoStatus CreateUnnamedFile(const std::string& folder, TUniqueFd& fd) {
  fd = TUniqueFd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, OwnerOnly));
  if (fd.Valid()) return TIoStatus::Success();
  // Some file systems cannot make a nameless file; a name removed right
  // away comes to the same.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return TIoStatus::FromErrno(errno);
  std::string pattern = folder + "/.lorvane-run-XXXXXX";
  fd = TUniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.Valid()) return TIoStatus::FromErrno(errno);
  ::unlink(pattern.c_str());
  return TIoStatus::Success();
}

}  // namespace lorvane
