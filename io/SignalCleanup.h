#pragma once

#include <signal.h>

namespace lorvane {

// Files that must not outlive the process when a signal ends it: a save's
// temporary file for as long as it has a name, which is from its link into
// the folder until the rename over the target, or all along where the file
// system cannot make nameless (O_TMPFILE) files. The runs of a sort through
// temporary files and the copy of a piped input are not listed: they are
// nameless, or lose their name as soon as it is made (TempFile.h).
// Whatever creates such a file puts its path on one process-wide list and
// takes it off again once the file is renamed or removed; any part of the
// program may use the list, for any number of files at once.
//
// The list lives in fixed storage and is read with atomic operations only,
// so the signal handler needs neither locks nor memory allocation.

// Sets handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE that remove every
// listed file and then end the process by the same signal with its default
// action, so whoever started it sees the usual status. A signal that was
// ignored when the program started (nohup, a shell's background job) stays
// ignored. SIGXFSZ is ignored, so that a write past the file size limit
// fails with "File too large" like any other failed write. Call it once,
// early in main.
void InstallSignalCleanup();

// Holds back the signals InstallSignalCleanup() handles, from construction
// to destruction, so that creating a file and listing it are one step: a
// signal in between would leave the file, or remove a file of that name
// that was never this program's.
class TCleanupSignalsHeld {
 public:
  TCleanupSignalsHeld();
  ~TCleanupSignalsHeld();
  TCleanupSignalsHeld(const TCleanupSignalsHeld&) = delete;
  TCleanupSignalsHeld& operator=(const TCleanupSignalsHeld&) = delete;

 private:
  sigset_t FPrevious;
};

// One path on the list, from construction until Drop() or destruction.
// A relative path is taken from the working directory at the time of the
// signal, so a program using the list keeps its working directory.
class TSignalCleanup {
 public:
  TSignalCleanup() = default;
  // Lists `path`. When the list is full or the path longer than PATH_MAX
  // nothing is listed, and the file is only removed the ordinary way.
  explicit TSignalCleanup(const char* path);
  ~TSignalCleanup() { Drop(); }
  TSignalCleanup(TSignalCleanup&& other) noexcept;
  TSignalCleanup& operator=(TSignalCleanup&& other) noexcept;
  TSignalCleanup(const TSignalCleanup&) = delete;
  TSignalCleanup& operator=(const TSignalCleanup&) = delete;

  // Takes the path off the list: call it once the file is renamed, or
  // after removing it, never before.
  void Drop();

 private:
  int FSlot = -1;
};

}  // namespace lorvane
