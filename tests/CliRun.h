#pragma once

// Runs the real lorvane-sort for the command-line tests.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace lorvane::test {

struct TRun {
  int Exit = -1;  // -1 when it did not exit by itself
  std::string Out;
  std::string Err;
};

// Runs the real lorvane-sort with `arguments`, in `dir`, under LC_ALL=`locale`,
// its standard output going to `standardOutput` (a file in `dir` by default).
TRun RunCli(const TTempDir& dir, const std::vector<std::string>& arguments, const std::string& locale = "C.UTF-8",
            const std::string& standardOutput = "");

// Runs a bash command line in which "$SORT" is the real lorvane-sort, as
// RunCli runs lorvane-sort: for pipes, FIFOs and redirections as a user's
// shell sets them up.
TRun RunShell(const TTempDir& dir, const std::string& commandLine, const std::string& locale = "C.UTF-8");

// Starts lorvane-sort as RunCli does, its output and errors going to files
// in `dir`, and returns at once with its process id. When `traced`, its
// errors go to `standardOutput` too, and it stops at its start for this
// process to trace it.
// While one lives, the lorvane-sort this process starts sorts in memory one
// stable pass per key, as the window does, instead of one sort over every
// key; a test runs its cases both ways.
class TSortByPasses {
 public:
  TSortByPasses();
  ~TSortByPasses();
  TSortByPasses(const TSortByPasses&) = delete;
  TSortByPasses& operator=(const TSortByPasses&) = delete;
};

pid_t StartCli(const TTempDir& dir, const std::vector<std::string>& arguments, const std::string& locale,
               const std::string& standardOutput, bool traced = false);

// Runs lorvane-sort under trace, sends it `signal` as it enters the system
// call for which `when(number, arguments)` first holds, lets it go on, and
// returns its wait status; -1 when this process may not trace its child.
int RunCliSignalledAt(const TTempDir& dir, const std::vector<std::string>& arguments, int signal,
                      const std::function<bool(long number, const unsigned long long* arguments)>& when);

}  // namespace lorvane::test
