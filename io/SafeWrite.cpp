#include "io/SafeWrite.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

#include "io/DirectWrite.h"
#include "io/FdSink.h"
#include "io/PathLinks.h"
#include "io/TempFile.h"

namespace lorvane {

namespace {

constexpr mode_t AnyWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t NewFileMode = 0666;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Gives the new file the old one's owner and group where this process may:
// root may give it both, an owner may give it a group of their own. Where it
// may not (not permitted, or an owner the file system cannot take, as in a
// user namespace or on a network file system), the new file stays the
// user's own, as a copy they made would be; that is no reason to refuse the
// save.
void KeepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.st_gid));
}

// The name a finished file has between being linked into its folder and
// being renamed over the target: a hidden one that no save of another
// process takes at the same time.
std::string ShortLivedName(const std::string& folder) {
  constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int NameLetters = 6;
  static std::random_device randomness;
  std::string name = folder + "/.lorvane-";
  for (int i = 0; i < NameLetters; ++i) name += Letters[randomness() % Letters.size()];
  return name;
}

// The name by which a process links its own open file into a folder.
std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

TSafeFileWriter::TSafeFileWriter(std::string targetPath) : FTargetPath(std::move(targetPath)) {}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

TIoStatus TSafeFileWriter::Open() {
  if (FTargetPath.empty()) return TIoStatus::FromErrno(ENOENT);
  if (auto status = FollowLinks(FTargetPath, FResolvedPath); !status.Ok()) return status;

  mode_t mode = NewFileMode & ~CurrentUmask();
  struct stat info {};
  const bool replacing = ::stat(FResolvedPath.c_str(), &info) == 0;
  if (replacing) {
    if (S_ISDIR(info.st_mode)) return TIoStatus::FromErrno(EISDIR);
    if (!S_ISREG(info.st_mode)) {
      return TIoStatus::Failure("not a regular file", FailureOf(TFailureKind::NotRegularFile));
    }
    if ((info.st_mode & AnyWriteBits) == 0) {
      return TIoStatus::Failure("the file is read-only", FailureOf(TFailureKind::ReadOnlyFile));
    }
    if (::faccessat(AT_FDCWD, FResolvedPath.c_str(), W_OK, AT_EACCESS) != 0) return TIoStatus::FromErrno(errno);
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return TIoStatus::FromErrno(errno);
  }

  const std::string folder = DirectoryOf(FResolvedPath);
  if (TIoStatus status = CreateTemporary(folder); !status.Ok()) return status;
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the mode then restores.
  if (replacing) KeepOwner(FFd.Get(), info);
  if (::fchmod(FFd.Get(), mode) != 0) {
    const int error = errno;
    Discard();
    return TIoStatus::FromErrno(error);
  }
  return TIoStatus::Success();
}

TIoStatus TSafeFileWriter::CreateTemporary(const std::string& folder) {
  // A missing folder is plain from the path; any other failure here (no
  // permission, a read-only or full file system) is the folder's.
  const auto failure = [&folder](int error) {
    return error == ENOENT || error == ENOTDIR ? TIoStatus::FromErrno(error) : TIoStatus::InFolder(folder, error);
  };
  // A file without a name until the end: nothing is left behind however
  // the program ends meanwhile. It is named through /proc at the end, so
  // without /proc the named form below is taken from the start.
  FFd = TUniqueFd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, NewFileMode & ~CurrentUmask()));
  if (FFd.Valid() && ::access(DescriptorName(FFd.Get()).c_str(), F_OK) == 0) return TIoStatus::Success();
  // Where the file system cannot make nameless files: a hidden temporary
  // name from the start, removed again on any failure or cleaned signal.
  if (!FFd.Valid() && !NamelessFilesUnsupported(errno)) return failure(errno);
  FFd.Reset();
  std::string pattern = folder + "/.lorvane-XXXXXX";
  const TCleanupSignalsHeld held;
  FFd = TUniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!FFd.Valid()) return failure(errno);
  FTempPath = pattern;
  FTempCleanup = TSignalCleanup(FTempPath.c_str());
  return TIoStatus::Success();
}

TIoStatus TSafeFileWriter::NameTemporary() {
  constexpr int Attempts = 100;
  const std::string folder = DirectoryOf(FResolvedPath);
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const std::string name = ShortLivedName(folder);
    const TCleanupSignalsHeld held;
    if (::linkat(AT_FDCWD, DescriptorName(FFd.Get()).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      FTempPath = name;
      FTempCleanup = TSignalCleanup(FTempPath.c_str());
      return TIoStatus::Success();
    }
    if (errno != EEXIST) return TIoStatus::FromErrno(errno);
  }
  return TIoStatus::FromErrno(EEXIST);
}

TIoStatus TSafeFileWriter::Write(const char* bytes, std::size_t size) {
  if (!FFd.Valid()) return TIoStatus::FromErrno(EBADF);
  const TDirectWrite direct = WriteDirect(FFd.Get(), bytes, size);
  if (!direct.Status.Ok()) return direct.Status;
  return WriteAll(FFd.Get(), bytes + direct.Written, size - direct.Written);
}

TIoStatus TSafeFileWriter::Commit() {
  if (!FFd.Valid()) return TIoStatus::FromErrno(EBADF);
  if (::fsync(FFd.Get()) != 0) {
    const int error = errno;
    Discard();
    return TIoStatus::FromErrno(error);
  }
  if (FTempPath.empty()) {
    if (TIoStatus status = NameTemporary(); !status.Ok()) {
      Discard();
      return status;
    }
  }
  if (::close(FFd.Release()) != 0) {
    const int error = errno;
    Discard();
    return TIoStatus::FromErrno(error);
  }
  if (::rename(FTempPath.c_str(), FResolvedPath.c_str()) != 0) {
    const int error = errno;
    Discard();
    return TIoStatus::FromErrno(error);
  }
  FTempCleanup.Drop();
  FTempPath.clear();

  // The rename is only durable once the folder itself reaches the disk; the
  // new contents are already safe, so a failure here changes nothing.
  TUniqueFd folder(::open(DirectoryOf(FResolvedPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) ::fsync(folder.Get());
  return TIoStatus::Success();
}

void TSafeFileWriter::Discard() {
  FFd.Reset();
  if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
  FTempCleanup.Drop();
  FTempPath.clear();
}

}  // namespace lorvane
