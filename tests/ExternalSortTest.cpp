#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>

#include "MemorySink.h"
#include "TestFiles.h"
#include "document/TableDocument.h"
#include "external/ExternalSort.h"
#include "io/FdSink.h"
#include "io/UniqueFd.h"

namespace lorvane {
namespace {

using test::ListFolder;
using test::TTempDir;
using test::WriteFile;

// Without -k, -u compares every column: the estimate of whether a file fits
// counts a key a column then, not none, and so needs more memory than for
// one key.
TEST(ExternalSort, TheEstimateCountsEveryColumnAsAKeyForUniqueRowsWithoutKeys) {
  TTempDir dir;
  std::string text;
  for (int row = 0; row < 2000; ++row) {
    for (int column = 0; column < 40; ++column) text += std::to_string(row % 7) + (column < 39 ? ";" : "\n");
  }
  WriteFile(dir.File("in.txt"), text);
  const std::string path = dir.File("in.txt");
  const TSortKey oneKey[] = {TSortKey{}};
  // The least memory in which the file is judged to fit when sorted by one key.
  std::uint64_t low = 1;
  std::uint64_t high = std::uint64_t{1} << 40;
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (FitsInMemory(path, ';', oneKey, false, middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  EXPECT_TRUE(FitsInMemory(path, ';', oneKey, true, low));
  EXPECT_FALSE(FitsInMemory(path, ';', {}, true, low));
  EXPECT_TRUE(FitsInMemory(path, ';', {}, false, low));
}

// A cancel in any phase ends the sort as a cancel, not as a failure of the
// output, and before the merge writes anything: whether the file is one
// piece or many, checked or sorted.
TEST(ExternalSort, ACancelIsItsOwnFailure) {
  TTempDir dir;
  std::string text;
  for (int row = 0; row < 3000; ++row) text += std::to_string((row * 7919) % 3000) + ";x\n";
  WriteFile(dir.File("in.txt"), text);
  const auto collator = [](const TCodePage& codePage) { return TCollator("", codePage); };
  const struct {
    const char* Name;
    TPhase CancelAt;
    std::uint64_t MemoryBytes;
    bool CheckOnly;
  } cases[] = {
      {"while opening", TPhase::Reading, 1, false},
      {"sorting into runs", TPhase::Runs, 1, false},
      {"merging", TPhase::Writing, 1, false},
      {"writing the one piece", TPhase::Writing, std::uint64_t{1} << 30, false},
      {"checking", TPhase::Runs, 1, true},
  };
  for (const auto& c : cases) {
    TProgress* self = nullptr;
    TProgress progress([&](const TProgressState& state) {
      if (state.Phase == c.CancelAt) self->Cancel();
    });
    self = &progress;
    const TExternalSortJob job{.InputPath = dir.File("in.txt"),
                               .Load = TLoadOptions{},
                               .Keys = {TSortKey{0, true, TKeyKind::Number}},
                               .MemoryBytes = c.MemoryBytes,
                               .SmallestPieceBytes = 1024,
                               .TemporaryFolder = dir.Path(),
                               .CheckOnly = c.CheckOnly};
    test::TMemorySink output;
    const TExternalResult result = SortExternally(job, collator, output, &progress);
    EXPECT_EQ(result.Failure, TExternalFailure::Cancelled) << c.Name;
    EXPECT_TRUE(result.Status.WasCancelled()) << c.Name;
    EXPECT_EQ(output.Bytes, "") << c.Name;
    EXPECT_EQ(ListFolder(dir.Path()), "in.txt") << c.Name;
  }
}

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

// A malformed quoted field where quotes must be read is one failure, with
// its line and byte offset and one wording, whether the file is loaded
// whole or read in pieces for runs.
TEST(ExternalSort, AMalformedQuoteFailsAsTheLoadFails) {
  TTempDir dir;
  WriteFile(dir.File("in.csv"),
            "\xef\xbb\xbf"
            "a;1\n\n\"b\nc\";2\n\"d\"x;3\n");
  TLoadOptions load;
  load.Quotes = TQuoteMode::On;
  TTableDocument document;
  document.SetFileName(dir.File("in.csv"));
  document.SetLoadOptions(load);
  const TLoadResult loaded = document.LoadDocument();
  const TExternalSortJob job{.InputPath = dir.File("in.csv"),
                             .Load = load,
                             .Keys = {TSortKey{0, true}},
                             .MemoryBytes = 1,
                             .SmallestPieceBytes = 0,
                             .TemporaryFolder = dir.Path()};
  const auto collator = [](const TCodePage& codePage) { return TCollator("", codePage); };
  const TUniqueFd nowhere(::open("/dev/null", O_WRONLY));
  TFdSink output(nowhere.Get());
  const TExternalResult sorted = SortExternally(job, collator, output);

  ASSERT_EQ(loaded.Status, TLoadStatus::Failed);
  EXPECT_EQ(loaded.Detail.Kind, TFailureKind::MalformedQuote);
  EXPECT_EQ(loaded.Detail.Line, 5);
  EXPECT_EQ(loaded.Detail.ByteOffset, 19);
  EXPECT_EQ(loaded.Reason, "text after the closing quote of a field (line 5, byte offset 19)");
  ASSERT_EQ(sorted.Failure, TExternalFailure::Input);
  EXPECT_EQ(sorted.Status.Detail().Kind, loaded.Detail.Kind);
  EXPECT_EQ(sorted.Status.Detail().Line, loaded.Detail.Line);
  EXPECT_EQ(sorted.Status.Detail().ByteOffset, loaded.Detail.ByteOffset);
  EXPECT_EQ(sorted.Status.Reason(), loaded.Reason);
}

}  // namespace
}  // namespace lorvane
