#pragma once

#include <cstdio>
#include <string>

#include "support/Progress.h"

namespace lorvane {

// The phase as lorvane-sort names it: "reading", "sorting by column 2"…
std::string PhaseName(const TProgressState& state);

// Shows a run's progress on a stream: on a terminal one line, redrawn with
// the phase and its percentage; elsewhere (a log, a pipe) one line as each
// phase begins, so nothing but whole lines is written.
class TProgressPrinter {
 public:
  TProgressPrinter(std::FILE* stream, bool terminal) : FStream(stream), FTerminal(terminal) {}

  void Show(const TProgressState& state);
  // Ends the redrawn line, if one was drawn.
  void Finish();

 private:
  std::FILE* FStream;
  bool FTerminal;
  bool FDrawn = false;
};

}  // namespace lorvane
