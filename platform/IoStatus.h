#pragma once

#include <string>

namespace lorvane {

// The outcome of an operation on a file: success, or the reason it failed,
// worded as the system words it ("No space left on device").
class TIoStatus {
 public:
  static TIoStatus Success() { return TIoStatus(); }
  static TIoStatus Failure(std::string reason);
  static TIoStatus FromErrno(int error);

  bool Ok() const { return FReason.empty(); }
  const std::string& Reason() const { return FReason; }

 private:
  std::string FReason;
};

// The reason given when an allocation for a file's contents fails.
extern const char* const NotEnoughMemoryReason;

}  // namespace lorvane
