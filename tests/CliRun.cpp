#include "CliRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/Environment.h"

namespace lorvane::test {

namespace {

std::string ErrorPath(const TTempDir& dir) { return dir.File(".stderr"); }

// Starts `program` with `arguments` in `dir` under LC_ALL=`locale`, with
// SORT naming lorvane-sort, its output going to the end of `standardOutput`
// and its errors to a file in `dir` (to `standardOutput` too when `traced`).
pid_t StartProgram(const TTempDir& dir, const char* program, const std::vector<std::string>& arguments,
                   const std::string& locale, const std::string& standardOutput, bool traced = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Opened as a shell leaves a file that it redirected to after something
    // was already written there: at its end, not in append mode.
    const int out = ::open(standardOutput.c_str(), O_WRONLY | O_CREAT, 0600);
    ::lseek(out, 0, SEEK_END);
    const int err = traced ? ::dup(out) : ::open(ErrorPath(dir).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(126);
    ::setenv("LC_ALL", locale.c_str(), 1);
    ::setenv("SORT", LORVANE_SORT_PATH, 1);
    // Tests sort small files through many runs; unset, the program takes
    // pieces of its default size.
    ::setenv(SmallestPieceVariable, "0", 0);
    if (traced) {
      // A test run in the background starts with some signals ignored.
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
    }
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  return child;
}

TRun RunProgram(const TTempDir& dir, const char* program, const std::vector<std::string>& arguments,
                const std::string& locale, const std::string& standardOutput) {
  const std::string outPath = standardOutput.empty() ? dir.File(".stdout") : standardOutput;
  const pid_t child = StartProgram(dir, program, arguments, locale, outPath);
  int status = 0;
  ::waitpid(child, &status, 0);
  TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, standardOutput.empty() ? ReadFile(outPath) : "",
           ReadFile(ErrorPath(dir))};
  if (standardOutput.empty()) ::unlink(outPath.c_str());
  ::unlink(ErrorPath(dir).c_str());
  return run;
}

}  // namespace

TSortByPasses::TSortByPasses() { ::setenv(SortPassesVariable, "1", 1); }
TSortByPasses::~TSortByPasses() { ::unsetenv(SortPassesVariable); }

pid_t StartCli(const TTempDir& dir, const std::vector<std::string>& arguments, const std::string& locale,
               const std::string& standardOutput, bool traced) {
  return StartProgram(dir, LORVANE_SORT_PATH, arguments, locale, standardOutput, traced);
}

TRun RunCli(const TTempDir& dir, const std::vector<std::string>& arguments, const std::string& locale,
            const std::string& standardOutput) {
  return RunProgram(dir, LORVANE_SORT_PATH, arguments, locale, standardOutput);
}

TRun RunShell(const TTempDir& dir, const std::string& commandLine, const std::string& locale) {
  return RunProgram(dir, "/bin/bash", {"-c", commandLine}, locale, "");
}

int RunCliSignalledAt(const TTempDir& dir, const std::vector<std::string>& arguments, int signal,
                      const std::function<bool(long number, const unsigned long long* arguments)>& when) {
  const pid_t child = StartCli(dir, arguments, "C.UTF-8", "/dev/null", /*traced=*/true);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFSTOPPED(status) || ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD) != 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  int passOn = 0;
  while (::ptrace(PTRACE_SYSCALL, child, nullptr, passOn) == 0 && ::waitpid(child, &status, 0) == child &&
         WIFSTOPPED(status)) {
    passOn = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      if (WSTOPSIG(status) != SIGTRAP) passOn = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY &&
        when(static_cast<long>(info.entry.nr), reinterpret_cast<const unsigned long long*>(info.entry.args))) {
      ::kill(child, signal);
      ::ptrace(PTRACE_DETACH, child, nullptr, 0);
      ::waitpid(child, &status, 0);
      break;
    }
  }
  return status;
}

}  // namespace lorvane::test
