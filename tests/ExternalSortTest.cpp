#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "TestFiles.h"
#include "external/ExternalSort.h"
#include "io/FdSink.h"
#include "io/UniqueFd.h"

namespace lorvane {
namespace {

using test::ListFolder;
using test::TTempDir;
using test::WriteFile;

// Runs are merged by their collation keys alone, so a key field too long
// for a key is refused, with no run left behind, rather than misplaced.
TEST(ExternalSort, AFieldTooLongForAKeyIsRefusedInRuns) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "r1;b\nr2;aaaaaaaaaa\nr3;c\n");
  const TExternalSortJob job{.InputPath = dir.File("in.txt"),
                             .Load = TLoadOptions{},
                             .Keys = {TSortKey{1, true}},
                             .MemoryBytes = 1,
                             .SmallestPieceBytes = 0,
                             .TemporaryFolder = dir.Path()};
  const auto collator = [](const TCodePage& codePage) { return TCollator("", codePage, TCollationLimits{4}); };
  const TUniqueFd nowhere(::open("/dev/null", O_WRONLY));
  TFdSink output(nowhere.Get());

  EXPECT_THROW(SortExternally(job, collator, output), TTextTooLong);
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt");
}

}  // namespace
}  // namespace lorvane
