#pragma once

#include <cstddef>

#include "io/OutputSink.h"

namespace lorvane {

// Writes all `size` bytes to `fd`, going on after short writes and EINTR.
TIoStatus WriteAll(int fd, const char* bytes, std::size_t size);

// A sink over a descriptor the caller owns, such as standard output.
class TFdSink final : public TOutputSink {
 public:
  explicit TFdSink(int fd) : FFd(fd) {}
  TIoStatus Write(const char* bytes, std::size_t size) override { return WriteAll(FFd, bytes, size); }

 private:
  int FFd;
};

}  // namespace lorvane
