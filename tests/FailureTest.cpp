// What the user meets when memory runs out: a clear error, never a crash
// or a hang, and an empty document. Files that are missing or are not
// regular files are tested with the loader.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "TestFiles.h"
#include "document/TableDocument.h"

namespace lorvane {
namespace {

using test::TTempDir;
using test::WriteFile;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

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

}  // namespace
}  // namespace lorvane
