/*
 * Builds failed outcomes: the factories all go through Failure, which pairs a reason with its
 * detail, and some then add a folder or the cancelled flag.
 */
#include "support/IoStatus.h"

#include <cstring>

namespace lorvane {

const char* const NotEnoughMemoryReason = "not enough memory";

TIoStatus TIoStatus::Failure(std::string reason, TFailureDetail detail) {
  TIoStatus status;
  // Ok() tests for an empty reason, so an empty one is replaced here; otherwise this failure would
  // read as a success.
  status.FReason = reason.empty() ? std::string("unknown error") : std::move(reason);
  status.FDetail = std::move(detail);
  return status;
}

TIoStatus TIoStatus::FromErrno(int error) {
  TFailureDetail detail = FailureOf(TFailureKind::System);
  detail.Errno = error;
  return Failure(std::strerror(error), detail);
}

TIoStatus TIoStatus::InFolder(std::string folder, int error) {
  TIoStatus status = FromErrno(error);
  status.FFolder = std::move(folder);
  return status;
}

TIoStatus TIoStatus::Cancelled() {
  TIoStatus status = Failure("cancelled", FailureOf(TFailureKind::Cancelled));
  status.FCancelled = true;
  return status;
}

TIoStatus TIoStatus::NotEnoughMemory() {
  return Failure(NotEnoughMemoryReason, FailureOf(TFailureKind::NotEnoughMemory));
}

}  // namespace lorvane
