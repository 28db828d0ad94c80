// What the user meets when memory runs out: a clear error, never a crash
// or a hang, and an empty document. Files that are missing or are not
// regular files are tested with the loader.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "cli/SystemMemory.h"
#include "document/TableDocument.h"
#include "support/ParallelFor.h"

namespace lorvane {
namespace {

// Shares that fail on several threads at once each keep their own failure:
// every share runs to its end, and the failure of the first share that
// failed reaches the caller.
TEST(ParallelFor, EveryShareRunsAndTheFirstFailureIsThrown) {
  std::array<std::atomic<bool>, 4> ran{};
  std::string thrown;
  try {
    ParallelFor(ran.size(), [&ran](std::size_t share) {
      ran[share] = true;
      if (share % 2 == 1) throw std::runtime_error("share " + std::to_string(share));
    });
  } catch (const std::runtime_error& failure) {
    thrown = failure.what();
  }
  EXPECT_EQ(thrown, "share 1");
  for (const std::atomic<bool>& share : ran) EXPECT_TRUE(share);
}

using test::TTempDir;
using test::UnderAddressSanitizer;
using test::WriteFile;

// The address space this process uses now, in bytes.
std::uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Loads `path` in a child process whose address space may grow by only
// `headroom` bytes; the child exits 0 when the load reports that memory ran
// out and the document is empty.
int LoadWithLittleMemory(const std::string& path, std::uint64_t headroom) {
  const pid_t child = ::fork();
  if (child == 0) {
    TTableDocument document;
    document.SetFileName(path);
    const rlimit limit{AddressSpaceInUse() + headroom, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    const TLoadResult result = document.LoadDocument();
    const bool reported = result.Status == TLoadStatus::Failed && result.Reason == "not enough memory";
    const bool empty = document.RowCount() == 0 && document.ColCount() == 0 && document.Rows().empty();
    ::_exit(reported && empty ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NotEnoughMemory, ALoadThatRunsOutReportsItAndLeavesTheDocumentEmpty) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
  TTempDir dir;
  constexpr std::uint64_t headroom = 16u << 20;
  // The file itself does not fit.
  WriteFile(dir.File("big.txt"), std::string(64u << 20, 'x') + "\n");
  // The file fits, but a thousand columns of 40,000 rows of pointers do not.
  std::string wide = std::string(999, ';') + "\n";
  for (int row = 0; row < 40000; ++row) wide += "x\n";
  WriteFile(dir.File("wide.txt"), wide);

  EXPECT_EQ(LoadWithLittleMemory(dir.File("big.txt"), headroom), 0);
  EXPECT_EQ(LoadWithLittleMemory(dir.File("wide.txt"), headroom), 0);
}

// The default budget keeps within the memory limit of the process's
// cgroup: the lowest set along its path, in a v2 or a v1 hierarchy.
TEST(NotEnoughMemory, TheCgroupLimitIsTheLowestAlongTheProcesssPath) {
  const struct {
    std::string Name;
    std::string ProcCgroup;
    std::vector<std::pair<std::string, std::string>> LimitFiles;  // under the cgroup root
    std::uint64_t Limit;
  } cases[] = {
      {.Name = "v2, the group's own",
       .ProcCgroup = "0::/box/job\n",
       .LimitFiles = {{"box/job/memory.max", "300000000\n"}, {"box/memory.max", "max\n"}},
       .Limit = 300000000},
      {.Name = "v2, a parent's lower",
       .ProcCgroup = "0::/box/job\n",
       .LimitFiles = {{"box/job/memory.max", "max\n"}, {"box/memory.max", "200000000\n"}},
       .Limit = 200000000},
      {.Name = "v2, none set", .ProcCgroup = "0::/box\n", .LimitFiles = {{"box/memory.max", "max\n"}}, .Limit = 0},
      {.Name = "v2 beside v1, in unified",
       .ProcCgroup = "3:cpu:/\n0::/job\n",
       .LimitFiles = {{"unified/job/memory.max", "100000000\n"}},
       .Limit = 100000000},
      {.Name = "v1, memory among other controllers",
       .ProcCgroup = "5:pids:/a\n4:cpu,memory:/a/b\n0::/\n",
       .LimitFiles = {{"memory/a/b/memory.limit_in_bytes", "9223372036854771712\n"},
                      {"memory/a/memory.limit_in_bytes", "150000000\n"}},
       .Limit = 150000000},
      {.Name = "v1, another controller's path is not looked at",
       .ProcCgroup = "4:cpu:/a\n3:memory:/\n",
       .LimitFiles = {{"memory/a/memory.limit_in_bytes", "150000000\n"}},
       .Limit = 0},
  };
  for (const auto& c : cases) {
    TTempDir root;
    for (const auto& [name, limit] : c.LimitFiles) {
      std::filesystem::create_directories(std::filesystem::path(root.File(name)).parent_path());
      WriteFile(root.File(name), limit);
    }
    EXPECT_EQ(CgroupMemoryLimit(c.ProcCgroup, root.Path()), c.Limit) << c.Name;
  }
}

}  // namespace
}  // namespace lorvane
