#include "io/SignalCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace lorvane {

namespace {

// Enough for a save and the runs of a large external sort at once; the
// storage is only touched as far as it is used.
constexpr int SlotCount = 1024;
constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

enum TSlotState : int { Free, Filling, Listed, Removing };

struct TSlot {
  std::atomic<int> State{Free};
  char Path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

TSlot Slots[SlotCount];

void RemoveListedFilesAndReraise(int signal) {
  for (TSlot& slot : Slots) {
    int listed = Listed;
    if (slot.State.compare_exchange_strong(listed, Removing)) ::unlink(slot.Path);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction cleanup {};
  cleanup.sa_handler = RemoveListedFilesAndReraise;
  // One signal's cleanup is not interrupted by another's.
  sigemptyset(&cleanup.sa_mask);
  for (const int signal : CleanedSignals) sigaddset(&cleanup.sa_mask, signal);
  for (const int signal : CleanedSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &cleanup, nullptr);
  }
  // A write beyond the file size limit (ulimit -f) would otherwise end the
  // process at once, leaving a temporary file behind; ignored, the write
  // fails with EFBIG ("File too large") and is reported like a full disk.
  ::signal(SIGXFSZ, SIG_IGN);
}

TCleanupSignalsHeld::TCleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : CleanedSignals) sigaddset(&held, signal);
  ::pthread_sigmask(SIG_BLOCK, &held, &FPrevious);
}

TCleanupSignalsHeld::~TCleanupSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }

TSignalCleanup::TSignalCleanup(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return;
  for (int slot = 0; slot < SlotCount; ++slot) {
    int free = Free;
    if (!Slots[slot].State.compare_exchange_strong(free, Filling)) continue;
    std::memcpy(Slots[slot].Path, path, length + 1);
    Slots[slot].State.store(Listed);
    FSlot = slot;
    return;
  }
}

TSignalCleanup::TSignalCleanup(TSignalCleanup&& other) noexcept : FSlot(std::exchange(other.FSlot, -1)) {}

TSignalCleanup& TSignalCleanup::operator=(TSignalCleanup&& other) noexcept {
  if (this != &other) {
    Drop();
    FSlot = std::exchange(other.FSlot, -1);
  }
  return *this;
}

void TSignalCleanup::Drop() {
  if (FSlot < 0) return;
  // A handler already removing the file ends the process; the slot is left to it.
  int listed = Listed;
  Slots[FSlot].State.compare_exchange_strong(listed, Free);
  FSlot = -1;
}

}  // namespace lorvane
