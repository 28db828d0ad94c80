#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lorvane {

// The phases of a command, in the order they come. A sort through
// temporary runs sorts the file into Runs, piece by piece, after Reading it
// once, and merges them as it goes Writing.
enum class TPhase : std::uint8_t { None, Reading, Splitting, Ranking, Sorting, Runs, Writing };

// How many rows the work over a table's rows does between two reports:
// often enough to answer a cancel at once, seldom enough to cost nothing.
inline constexpr std::int64_t RowsPerReport = 1 << 16;

// What a watcher sees of a command at one moment.
struct TProgressState {
  TPhase Phase = TPhase::None;
  std::int32_t Column = -1;   // the key's column, counted from 0, while ranking or sorting
  std::int32_t Percent = -1;  // of the phase's work; -1 while it cannot be known
  bool operator==(const TProgressState&) const = default;
};

// The end of one named step of a command's work (read, split, a sort pass,
// write), and when it came.
struct TStepMark {
  std::string Name;
  std::chrono::steady_clock::time_point At;
};

// How far a long command has come, and whether its user asked it to stop.
// Asked to, it also keeps when each named step of the work ended, for
// whoever wants to see where the time goes.
//
// One thread does the work and reports; any thread may read State() or call
// Cancel(). The work reports every few thousand rows or megabytes, so that
// reporting costs nothing measurable and a cancel is seen within moments:
// once Cancel() has been called, every BeginPhase() and Advance() returns
// false and the work stops at the next one, leaving what it was changing as
// it was.
class TProgress {
 public:
  // Runs on the working thread at each phase start and whenever the
  // percentage changes; it may take its time, the work waits for it.
  using TListener = std::function<void(const TProgressState&)>;

  explicit TProgress(TListener listener = {});
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // Starts a phase of `total` units of work (0: unknown). Returns false once cancelled.
  bool BeginPhase(TPhase phase, std::int64_t total, std::int32_t column = -1);
  // `done` units of the phase are finished: never fewer than last time, and
  // at most the total. Returns false once cancelled.
  bool Advance(std::int64_t done);

  // Keeps the marks of the steps from now on; the first step began now.
  void KeepTimes();
  bool KeepsTimes() const { return FKeepsTimes; }
  // Ends the step that began at the previous mark (or when KeepTimes was
  // called), where times are kept. On the working thread.
  void Mark(std::string name);
  // Appends the marks of `part`, which timed a part of this work since the
  // last mark here, and clears them there.
  void TakeMarks(TProgress& part);
  std::chrono::steady_clock::time_point TimesStarted() const { return FTimesStarted; }
  const std::vector<TStepMark>& Marks() const { return FMarks; }

  void Cancel() { FCancelled.store(true, std::memory_order_relaxed); }
  bool Cancelled() const { return FCancelled.load(std::memory_order_relaxed); }
  TProgressState State() const;

 private:
  void Publish(TProgressState state);

  TListener FListener;
  std::int64_t FTotal = 0;
  std::int32_t FPercent = -1;
  std::atomic<std::uint64_t> FState;
  std::atomic<bool> FCancelled{false};
  bool FKeepsTimes = false;
  std::chrono::steady_clock::time_point FTimesStarted;
  std::vector<TStepMark> FMarks;
};

// For work that may run without a watcher: a null progress is never cancelled.
inline bool BeginPhase(TProgress* progress, TPhase phase, std::int64_t total, std::int32_t column = -1) {
  return progress == nullptr || progress->BeginPhase(phase, total, column);
}
inline bool Advance(TProgress* progress, std::int64_t done) { return progress == nullptr || progress->Advance(done); }
inline bool Cancelled(const TProgress* progress) { return progress != nullptr && progress->Cancelled(); }
inline void MarkStep(TProgress* progress, std::string name) {
  if (progress != nullptr) progress->Mark(std::move(name));
}

// Reports from a loop every `every` steps, so that a step costs one count.
class TProgressTicker {
 public:
  TProgressTicker(TProgress* progress, std::int64_t every) : FProgress(progress), FEvery(every), FLeft(every) {}

  // One step is done, and `done` units of the phase with it. Returns false once cancelled.
  bool Tick(std::int64_t done) {
    if (--FLeft > 0) return true;
    FLeft = FEvery;
    return Advance(FProgress, done);
  }

 private:
  TProgress* FProgress;
  std::int64_t FEvery;
  std::int64_t FLeft;
};

}  // namespace lorvane
