// What the user meets when the system lets the program down: memory running
// out, files that change or are not files. Each gives a clear error, never a
// crash or a hang, and leaves the document empty.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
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

TEST(ReadFailures, DevicesGiveAClearError) {
  struct stat info {};
  const struct {
    std::string Path;
    std::string Reason;
    bool Available;
  } cases[] = {
      {"/dev/null", "not a regular file", ::stat("/dev/null", &info) == 0},
      {"/dev/zero", "not a regular file", ::stat("/dev/zero", &info) == 0},
  };
  for (const auto& c : cases) {
    if (!c.Available) continue;
    TTableDocument document;
    document.SetFileName(c.Path);
    const TLoadResult result = document.LoadDocument();
    EXPECT_EQ(result.Status, TLoadStatus::Failed) << c.Path;
    EXPECT_EQ(result.Reason, c.Reason) << c.Path;
    EXPECT_EQ(document.RowCount(), 0) << c.Path;
  }
}

TEST(ReadFailures, AFileDeletedAfterChoosingItIsMissing) {
  TTempDir dir;
  WriteFile(dir.File("gone.txt"), "a;b\n");
  TTableDocument document;
  document.SetFileName(dir.File("gone.txt"));
  ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);
  ASSERT_EQ(::unlink(dir.File("gone.txt").c_str()), 0);

  const TLoadResult result = document.LoadDocument();

  EXPECT_EQ(result.Status, TLoadStatus::Failed);
  EXPECT_EQ(result.Reason, "No such file or directory");
  EXPECT_EQ(document.RowCount(), 0);
}

}  // namespace
}  // namespace lorvane
