#pragma once

// A sink that keeps in memory what the writer sends it.

#include <cstddef>
#include <string>
#include <vector>

#include "io/OutputSink.h"

namespace lorvane::test {

class TMemorySink final : public TOutputSink {
 public:
  TIoStatus Write(const char* bytes, std::size_t size) override {
    Bytes.append(bytes, size);
    WriteSizes.push_back(size);
    return TIoStatus::Success();
  }

  // Everything written, in order.
  std::string Bytes;
  // How many bytes each call brought.
  std::vector<std::size_t> WriteSizes;
};

}  // namespace lorvane::test
