#pragma once

#include <string>

#include "platform/OutputSink.h"
#include "platform/SignalCleanup.h"
#include "platform/UniqueFd.h"

namespace lorvane {

// Replaces a file without ever leaving it half-written.
//
// Open() checks the target and creates a temporary file beside it; Write()
// fills the temporary file; Commit() flushes it to disk and renames it over
// the target, keeping the old file's permission bits, and its owner and
// group where the process may set them. The target is replaced, not
// rewritten: other hard links to it keep the old contents. Until Commit()
// returns success the target is untouched, and a writer that is destroyed
// without a successful Commit() removes its temporary file. So does a signal
// that ends the process meanwhile, once InstallSignalCleanup() has run.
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
  void Discard();

  std::string FTargetPath;
  std::string FResolvedPath;
  std::string FTempPath;
  TSignalCleanup FTempCleanup;
  TUniqueFd FFd;
};

}  // namespace lorvane
