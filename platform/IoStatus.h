#pragma once

#include <string>

namespace lorvane {

// The outcome of an operation on a file: success, or the reason it failed,
// worded as the system words it ("No space left on device"). A caller that
// drops one would lose a failure, so the compiler says so.
class [[nodiscard]] TIoStatus {
 public:
  static TIoStatus Success() { return TIoStatus(); }
  static TIoStatus Failure(std::string reason);
  static TIoStatus FromErrno(int error);
  // A file could not be made in `folder`: the folder, not the file asked
  // about, is what the user has to look at.
  static TIoStatus InFolder(std::string folder, int error);
  // The user stopped the operation; not a fault to report.
  static TIoStatus Cancelled();

  bool Ok() const { return FReason.empty(); }
  bool WasCancelled() const { return FCancelled; }
  const std::string& Reason() const { return FReason; }
  // The folder at fault, for a failure made by InFolder; else empty.
  const std::string& Folder() const { return FFolder; }

 private:
  std::string FReason;
  std::string FFolder;
  bool FCancelled = false;
};

// The reason given whenever memory runs out, whatever it was wanted for.
extern const char* const NotEnoughMemoryReason;

}  // namespace lorvane
