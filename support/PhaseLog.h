#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace lorvane {

// Wall-clock time of the named phases of one run (read, split, each sort
// pass, write), for whoever wants to see where the time goes.
class TPhaseLog {
 public:
  using TClock = std::chrono::steady_clock;

  // Ends the phase that began at the previous mark (or at construction).
  void Mark(std::string name) {
    const TClock::time_point now = TClock::now();
    FPhases.emplace_back(std::move(name), std::chrono::duration<double>(now - FLast).count());
    FLast = now;
  }

  const std::vector<std::pair<std::string, double>>& Phases() const { return FPhases; }

 private:
  TClock::time_point FLast = TClock::now();
  std::vector<std::pair<std::string, double>> FPhases;
};

// Marks a phase when a log is given, and costs nothing when it is not.
inline void MarkPhase(TPhaseLog* log, std::string name) {
  if (log != nullptr) log->Mark(std::move(name));
}

}  // namespace lorvane
