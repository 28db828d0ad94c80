/*
 * Names the phase of a run and writes it to a stream, either redrawing one line or adding whole
 * lines.
 */
#include "cli/ProgressPrinter.h"

namespace lorvane {

std::string PhaseName(const TProgressState& state) {
  const std::string column = std::to_string(state.Column + 1);
  switch (state.Phase) {
    case TPhase::Reading: return "reading";
    case TPhase::Splitting: return "splitting";
    case TPhase::Ranking: return "ranking column " + column;
    case TPhase::Sorting: return "sorting by column " + column;
    case TPhase::Runs: return "sorting into runs";
    case TPhase::Writing: return "writing";
    case TPhase::None: break;
  }
  return "starting";
}

void TProgressPrinter::Show(const TProgressState& state) {
  if (!FTerminal) {
    // A phase's start is told by a percentage of 0 or a negative one; later percentages write
    // nothing here.
    if (state.Percent <= 0) std::fprintf(FStream, "%s\n", PhaseName(state).c_str());
    return;
  }
  // "\r" goes back to the line's start and "\033[K" clears what a longer
  // phase name left behind.
  if (state.Percent < 0) {
    std::fprintf(FStream, "\r%s\033[K", PhaseName(state).c_str());
  } else {
    std::fprintf(FStream, "\r%s %3d%%\033[K", PhaseName(state).c_str(), state.Percent);
  }
  // The line has no line break yet, so a buffered stream could hold it back.
  std::fflush(FStream);
  FDrawn = true;
}

void TProgressPrinter::Finish() {
  if (FDrawn) std::fputc('\n', FStream);
  // A second Finish in a row then writes nothing.
  FDrawn = false;
}

}  // namespace lorvane
