#pragma once

#include <cstddef>

#include "support/IoStatus.h"

namespace lorvane {

// Somewhere the writer can send bytes: a file being saved, standard output,
// or memory. Every Write either delivers all of its bytes or says why not.
class TOutputSink {
 public:
  virtual ~TOutputSink() = default;
  virtual TIoStatus Write(const char* bytes, std::size_t size) = 0;
};

}  // namespace lorvane
