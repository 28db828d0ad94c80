/*
 * Makes scratch files that live only as long as their descriptor, and drains a stream into one.
 * The copy first gets its file from the creation step, then moves blocks until the read returns
 * zero. Creation reports a bare errno; the copy adds the folder to it.
 */
#include "io/TempFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "io/FdSink.h"

namespace lorvane {

namespace {

constexpr mode_t OwnerOnly = 0600;

}  // namespace

std::string DefaultTemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// O_TMPFILE contains the O_DIRECTORY bit, so a kernel that doesn't know it sees a folder opened
// for writing and answers EISDIR.
bool NamelessFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

TIoStatus CreateUnnamedFile(const std::string& folder, TUniqueFd& fd) {
  fd = TUniqueFd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, OwnerOnly));
  if (fd.Valid()) return TIoStatus::Success();
  // Some file systems cannot make a nameless file; a name removed right
  // away comes to the same.
  if (!NamelessFilesUnsupported(errno)) return TIoStatus::FromErrno(errno);
  std::string pattern = folder + "/.lorvane-run-XXXXXX";
  // The X's are overwritten in place, so the unlink below gets the real name.
  fd = TUniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.Valid()) return TIoStatus::FromErrno(errno);
  ::unlink(pattern.c_str());
  return TIoStatus::Success();
}

TIoStatus CopyToUnnamedFile(int from, const std::string& folder, TUniqueFd& copy) {
  constexpr std::size_t CopyBlock = std::size_t{1} << 20;
  if (TIoStatus status = CreateUnnamedFile(folder, copy); !status.Ok()) {
    return TIoStatus::InFolder(folder, status.Detail().Errno);
  }
  std::vector<char> block(CopyBlock);
  for (;;) {
    const ssize_t got = ::read(from, block.data(), block.size());
    // A signal arrived before any data: nothing was lost, so read again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return TIoStatus::FromErrno(errno);
    if (got == 0) return TIoStatus::Success();
    if (TIoStatus status = WriteAll(copy.Get(), block.data(), static_cast<std::size_t>(got)); !status.Ok()) {
      TIoStatus inFolder = TIoStatus::InFolder(folder, status.Detail().Errno);
      // Without an errno there is nothing to rebuild the status from, so the original passes
      // through.
      return status.Detail().Errno != 0 ? inFolder : status;
    }
  }
}

}  // namespace lorvane
