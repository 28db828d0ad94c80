#pragma once

#include <string>

#include "io/OutputSink.h"
#include "io/SignalCleanup.h"
#include "io/UniqueFd.h"

namespace lorvane {

// Replaces a file without ever leaving it half-written.
//
// Open() checks the target and creates a temporary file beside it, one
// without a name (O_TMPFILE); Write() fills the temporary file; Commit()
// flushes it to disk, links it into the folder under a short-lived hidden
// name and renames that over the target, keeping the old file's permission
// bits, and its owner and group where the process may set them. The target
// is replaced, not rewritten: other hard links to it keep the old contents.
// Until Commit() returns success the target is untouched, and nothing named
// is left by a writer destroyed without a successful Commit(), or by a
// signal that ends the process, once InstallSignalCleanup() has run; even
// SIGKILL leaves at most the short-lived name, in the instant between link
// and rename. Where the file system cannot make nameless files, the
// temporary file has that hidden name from the start, and is removed the
// same ways.
//
// A target that is a symbolic link is written through to the file it points
// to. An existing target that is read-only (the user may not write it, or its
// permission bits grant nobody write access) or is not a regular file is
// refused.
class TSafeFileWriter final : public TOutputSink {
 public:
  explicit TSafeFileWriter(std::string targetPath);
  ~TSafeFileWriter() override;
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  TIoStatus Open();
  TIoStatus Write(const char* bytes, std::size_t size) override;
  TIoStatus Commit();

 private:
  TIoStatus CreateTemporary(const std::string& folder);
  // Gives the nameless temporary file its short-lived name.
  TIoStatus NameTemporary();
  void Discard();

  std::string FTargetPath;
  std::string FResolvedPath;
  std::string FTempPath;
  TSignalCleanup FTempCleanup;
  TUniqueFd FFd;
};

}  // namespace lorvane
