/*
 * Keeps a command's phase, column and percentage in one atomic word, written by the working thread
 * and readable from others. BeginPhase sets the total that Advance measures against; both send
 * changes through Publish, which stores the word before calling the listener, and both return
 * false after a cancel.
 */
#include "support/Progress.h"

#include <algorithm>
#include <iterator>

namespace lorvane {

namespace {

// The state travels as one word, so a reader never sees the phase of one
// moment with the percentage of another.
std::uint64_t Pack(const TProgressState& state) {
  // Casting to unsigned first keeps a -1 from spreading into higher bits: Percent -1 fills bits 32
  // to 47 as 0xFFFF, and Unpack's int16 cast turns it back.
  return std::uint64_t{static_cast<std::uint8_t>(state.Phase)} << 48 |
         std::uint64_t{static_cast<std::uint16_t>(state.Percent)} << 32 | static_cast<std::uint32_t>(state.Column);
}

TProgressState Unpack(std::uint64_t word) {
  return {static_cast<TPhase>(word >> 48), static_cast<std::int32_t>(static_cast<std::uint32_t>(word)),
          static_cast<std::int16_t>(static_cast<std::uint16_t>(word >> 32))};
}

}  // namespace

TProgress::TProgress(TListener listener) : FListener(std::move(listener)), FState(Pack({})) {}

bool TProgress::BeginPhase(TPhase phase, std::int64_t total, std::int32_t column) {
  FTotal = std::max<std::int64_t>(total, 0);
  FPercent = FTotal > 0 ? 0 : -1;
  Publish({phase, column, FPercent});
  return !Cancelled();
}

bool TProgress::Advance(std::int64_t done) {
  if (FTotal > 0) {
    const auto percent = static_cast<std::int32_t>(std::clamp<std::int64_t>(done, 0, FTotal) * 100 / FTotal);
    // Only a rise of a whole percent is published: of 200 units, 3 give 1 and 4 give 2, so Advance
    // calls the listener at most 100 times a phase.
    if (percent > FPercent) {
      FPercent = percent;
      TProgressState state = State();
      state.Percent = percent;
      Publish(state);
    }
  }
  return !Cancelled();
}

void TProgress::KeepTimes() {
  FKeepsTimes = true;
  FTimesStarted = std::chrono::steady_clock::now();
}

void TProgress::Mark(std::string name) {
  if (FKeepsTimes) FMarks.push_back({std::move(name), std::chrono::steady_clock::now()});
}

void TProgress::TakeMarks(TProgress& part) {
  FMarks.insert(FMarks.end(), std::make_move_iterator(part.FMarks.begin()), std::make_move_iterator(part.FMarks.end()));
  part.FMarks.clear();
}

TProgressState TProgress::State() const { return Unpack(FState.load(std::memory_order_relaxed)); }

void TProgress::Publish(TProgressState state) {
  FState.store(Pack(state), std::memory_order_relaxed);
  if (FListener) FListener(state);
}

}  // namespace lorvane
