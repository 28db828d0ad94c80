/*
 * Checks how loaded rows become bytes again, first in a memory sink and then in files on disk. The
 * byte tests load a file, some sort it, and they compare the text written and often the sizes of
 * the single writes, where the buffer's bound shows. The SafeSave tests save one small document
 * over targets with special modes, owners, links or disks, then look at contents, metadata and
 * leftovers in the folder. Where a save needs another user, a user namespace or a hidden /proc, a
 * forked child makes it and reports through its exit code, so the test process keeps its own
 * identity and mounts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "MemorySink.h"
#include "TestFiles.h"
#include "document/TableDocument.h"
#include "io/FdSink.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "sort/RowSort.h"

namespace lorvane {
namespace {

using namespace std::string_literals;
using test::FileExists;
using test::ListFolder;
using test::ReadFile;
using test::TMemorySink;
using test::TScratchMount;
using test::TTempDir;
using test::WriteFile;

// Uses EXPECT because an ASSERT macro returns without a value and cannot stand in a function that
// returns a document. A failed load is therefore recorded, and the test goes on with whatever the
// document then holds.
TTableDocument Load(const std::string& path, char splitChar) {
  TTableDocument document;
  document.SetSplitChar(splitChar);
  document.SetFileName(path);
  EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded) << path;
  return document;
}

// One case serves both parameterized tests: `Saved` is the output under either buffer, while
// `WriteSizes` holds for the default bound alone.
struct TWriteCase {
  std::string Name;
  char SplitChar;
  std::string Loaded;
  std::vector<std::size_t> WriteSizes;
  std::string Saved;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a
  // dump of its bytes.
  friend void PrintTo(const TWriteCase& c, std::ostream* out) { *out << c.Name; }
};

class WriterCases : public testing::TestWithParam<TWriteCase> {};

TEST_P(WriterCases, WritesTheRowsInTheFilesFormat) {
  const TWriteCase& c = GetParam();
  TTempDir dir;
  WriteFile(dir.File("in.txt"), c.Loaded);
  const TTableDocument document = Load(dir.File("in.txt"), c.SplitChar);

  TMemorySink sink;
  ASSERT_TRUE(WriteRows(document, sink).Ok());

  EXPECT_EQ(sink.Bytes, c.Saved);
  // The sizes catch a change in buffering that leaves the bytes the same.
  EXPECT_EQ(sink.WriteSizes, c.WriteSizes);

  ASSERT_TRUE(SaveDocument(document, dir.File("out.txt")).Ok());
  EXPECT_EQ(ReadFile(dir.File("out.txt")), c.Saved);
}

// A bounded buffer smaller than most rows writes the same bytes, and no
// write holds more than one row unless one row alone is over the bound.
TEST_P(WriterCases, ABoundedBufferWritesTheSameBytes) {
  const TWriteCase& c = GetParam();
  TTempDir dir;
  WriteFile(dir.File("in.txt"), c.Loaded);
  const TTableDocument document = Load(dir.File("in.txt"), c.SplitChar);
  // Below the shortest expected row, the 4 bytes of "cat\n", so rows outgrow the buffer in each
  // case.
  constexpr std::size_t Bound = 3;

  TMemorySink sink;
  ASSERT_TRUE(WriteRows(document, sink, nullptr, Bound).Ok());

  EXPECT_EQ(sink.Bytes, c.Saved);
  std::size_t longestRow = 0;
  // Relies on `Saved` ending in a line break: without one, find would give npos, the + 1 would
  // wrap `end` to 0, and the loop would start over without end.
  for (std::size_t start = 0; start < c.Saved.size();) {
    const std::size_t end = c.Saved.find('\n', start) + 1;
    longestRow = std::max(longestRow, end - start);
    start = end;
  }
  // For the Tab case the limit is max(3, 7) = 7, the length of "ab\t12\r\n"; a write that joined
  // both rows would have 12 bytes and fail.
  for (const std::size_t size : sink.WriteSizes) EXPECT_LE(size, std::max(Bound, longestRow));
  ASSERT_TRUE(SaveDocument(document, dir.File("out.txt"), nullptr, Bound).Ok());
  EXPECT_EQ(ReadFile(dir.File("out.txt")), c.Saved);
}

// The sizes follow from a buffer capped at the loaded file's size. "cat\nbee\nant" has 11 bytes:
// two rows fill 8, the third with its added break would make 12, so 8 and 4 go out. The Tab file
// also has 11 bytes, but its short row is filled up in pieces: 7 + 3 make 10, the 2 bytes of the
// break no longer fit, and the writes are 10 and 2. A lone row above the cap goes out whole, as
// the 5 bytes of "abc\r\n" from a file of 3.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, WriterCases,
    testing::Values(
        TWriteCase{"BlankLinesGoShortRowsFill", ';', "\r\nx;y\r\n\r\nz\r\n\r\n", {9}, "x;y\r\nz;\r\n"},
        TWriteCase{"FlushesWhenTheBufferWouldPassTheFileSize", '\0', "cat\nbee\nant", {8, 4}, "cat\nbee\nant\n"},
        TWriteCase{"Tab", '\t', "ab\t12\r\ncd\r\n", {10, 2}, "ab\t12\r\ncd\t\r\n"},
        TWriteCase{"CrEndsItsField", ';', "a\rb;c\nd;e\n", {10}, "a;c\r\nd;e\r\n"},
        TWriteCase{"LongRowKeepsSurplus", ';', "x;y;z\r\n1;2;3;4\r\n5\r\n", {19, 2}, "x;y;z\r\n1;2;3;4\r\n5;;\r\n"},
        TWriteCase{"OversizeLoneRow", ';', "abc", {5}, "abc\r\n"}),
    [](const auto& test) { return test.param.Name; });

TEST(Writer, WritesInTheSortedOrder) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "cat\nbee\nant");
  TTableDocument document = Load(dir.File("in.txt"), '\0');
  SortRowOrder(document, {TSortKey{0, true}}, TCollator("", TCodePage("UTF-8")));

  TMemorySink sink;
  ASSERT_TRUE(WriteRows(document, sink).Ok());

  EXPECT_EQ(sink.Bytes, "ant\nbee\ncat\n");
}

// Enough rows that they are gathered in several shares, two at a time on a
// machine with two cores, written in a sorted order through a save's buffer,
// larger than the file, and through one smaller than a share: the records
// come out as they stood, in that order, and no write passes the bound. With some fields
// quoted, and with none (where rows go out whole, not field by field), a
// CR cutting some fields short (after the first line, which decides the
// line break).
TEST(Writer, ManySharesOfRowsComeOutWholeAndInOrder) {
  for (const bool quoted : {true, false}) {
    // `Key` repeats the number that `Text` starts with, so the model can be sorted without parsing
    // the text.
    struct TRecord {
      int Key;
      std::string Text;
    };
    std::vector<TRecord> records;
    std::string file;
    for (int row = 0; row < 200000; ++row) {
      // Any 1000 rows in succession hold each key from 0 to 999 once (0, 919, 838, ...), so each
      // key comes 200 times, far apart, and ties show whether the order is stable. The largest
      // product, 199999 * 7919 = 1583792081, still fits an int.
      const int key = row * 7919 % 1000;
      const std::string number = std::to_string(row);
      // Every third row differs: quoted, row 0 holds "say ""0"";x" with its outer quotes, so both
      // a separator and doubled quotes lie inside the field.
      std::string field = row % 3 != 0 ? "r" + number : quoted ? "\"say \"\"" + number + "\"\";x\"" : "s" + number;
      // Row 1 is the first with a CR: "919;r1\rgone;z" loads as 919, r1 and z, which is why the
      // expected record below leaves "\rgone" out.
      file += std::to_string(key) + ";" + field + (row % 5 == 1 && !quoted ? "\rgone" : "") + ";z\n";
      records.push_back({key, std::to_string(key) + ";" + field + ";z\n"});
    }
    // The independent model of the sort: it must be stable, as rows with equal keys are expected
    // in file order.
    std::stable_sort(records.begin(), records.end(), [](const TRecord& a, const TRecord& b) { return a.Key < b.Key; });
    std::string expected;
    for (const TRecord& record : records) expected += record.Text;
    TTempDir dir;
    WriteFile(dir.File("in.txt"), file);
    TTableDocument document = Load(dir.File("in.txt"), ';');
    // Makes sure that each round takes its own path: without this, a wrong guess about quotes
    // could test the same path twice.
    ASSERT_EQ(document.QuotesRead(), quoted);
    SortRowOrder(document, {TSortKey{0, true, TKeyKind::Number}}, TCollator("", TCodePage("UTF-8")));

    for (const std::size_t bound : {SaveBufferBytes, std::size_t{4096}}) {
      TMemorySink sink;
      ASSERT_TRUE(WriteRows(document, sink, nullptr, bound).Ok());

      // Compares with == inside EXPECT_TRUE so that a failure does not print two texts of
      // megabytes.
      EXPECT_TRUE(sink.Bytes == expected) << "quoted=" << quoted << " bound=" << bound;
      if (bound == SaveBufferBytes) {
        EXPECT_EQ(sink.WriteSizes.size(), 1u);
      } else {
        for (const std::size_t size : sink.WriteSizes) EXPECT_LE(size, bound);
      }
    }
  }
}

TEST(SaveName, PutsSortBeforeTheFileNamesLastDot) {
  // The dot is looked for in the file name alone: "my.dir/list" counts as having none and gets
  // "_sort.txt". A dot at either end of the name still counts, so "list." gives "list_sort." and
  // ".cfg" gives "_sort.cfg".
  const struct {
    std::string Loaded;
    std::string Expected;
  } cases[] = {
      {"/data/list.txt", "/data/list_sort.txt"},
      {"/data/list.tar.gz", "/data/list.tar_sort.gz"},
      {"/data/list", "/data/list_sort.txt"},
      {"/data/my.dir/list", "/data/my.dir/list_sort.txt"},
      {"/data/list.", "/data/list_sort."},
      {"/data/.cfg", "/data/_sort.cfg"},
      {"list.txt", "list_sort.txt"},
      {"list", "list_sort.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeSaveName(c.Loaded), c.Expected);
}

// Writes `text` to an existing file such as /proc/self/uid_map in one write.
bool WriteFileChecked(const char* path, const std::string& text) {
  // No O_CREAT: a file that the kernel does not offer makes the call fail.
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close stands first so that it runs even after a failed write; its own failure counts too.
  return ::close(fd) == 0 && written;
}

// Gives each test a fresh folder and a document loaded from "in.txt" in it. The rows stay
// unsorted, so a successful save yields the loaded text "b;2\na;1\n" unchanged.
class SafeSave : public testing::Test {
 protected:
  void SetUp() override {
    WriteFile(Dir.File("in.txt"), "b;2\na;1\n");
    Document = Load(Dir.File("in.txt"), ';');
  }
  TTempDir Dir;
  TTableDocument Document;
};

TEST_F(SafeSave, ReplacesAnExistingFileAndKeepsItsMode) {
  const std::string target = Dir.File("out.txt");
  // Longer than the new text, so that writing in place without truncating would leave a visible
  // tail.
  WriteFile(target, "old contents that are longer than the new ones\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

  ASSERT_TRUE(SaveDocument(Document, target).Ok());

  EXPECT_EQ(ReadFile(target), "b;2\na;1\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type but keeps the setuid, setgid and sticky bits in the comparison.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ListFolder(Dir.Path()), "in.txt out.txt") << "no temporary file is left behind";
}

// Saves over a file of uid 4321, gid 8765 as `saver` in a child process.
TEST_F(SafeSave, KeepsTheOwnerAndGroupWhereTheUserMaySetThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
  const struct {
    std::string Name;
    uid_t SaverUid;
    gid_t SaverGid;
    std::vector<gid_t> SaverGroups;
    uid_t ExpectedUid;
    gid_t ExpectedGid;
  } cases[] = {
      {"root keeps both", 0, 0, {}, 4321, 8765},
      {"the owner keeps a group of theirs", 4321, 4321, {8765}, 4321, 8765},
      {"the owner may not keep a group not theirs", 4321, 4321, {}, 4321, 4321},
      {"another user's copy is theirs", 5555, 5555, {}, 5555, 5555},
  };
  // Lets the savers that are not root create and replace files in the folder.
  ASSERT_EQ(::chmod(Dir.Path().c_str(), 0777), 0);
  for (const auto& c : cases) {
    const std::string target = Dir.File("shared.txt");
    // Set up anew for each case, since the save before it may have changed the owner. The explicit
    // chmod makes the mode exactly 0666 whatever the umask, which also lets uid 5555 write the
    // file.
    WriteFile(target, "old\n");
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);

    const pid_t child = ::fork();
    if (child == 0) {
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups. `_exit` then ends the child without running the exit handlers it shares with the
      // test process.
      const bool switched = ::setgroups(c.SaverGroups.size(), c.SaverGroups.data()) == 0 && ::setgid(c.SaverGid) == 0 &&
                            ::setuid(c.SaverUid) == 0;
      ::_exit(switched && SaveDocument(Document, target).Ok() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.Name;
    EXPECT_EQ(ReadFile(target), "b;2\na;1\n") << c.Name;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.ExpectedUid) << c.Name;
    // A group the saver does not belong to falls back to the saver's own: in the third case 8765
    // becomes 4321, while membership in 8765 keeps it in the second.
    EXPECT_EQ(info.st_gid, c.ExpectedGid) << c.Name;
    EXPECT_EQ(info.st_mode & 07777, 0666u) << c.Name;
  }
}

// In a user namespace that maps only root, the old file's owner has no
// name there and cannot be given to the new file (EINVAL, not EPERM): the
// save goes on, and the file becomes the saver's own.
TEST_F(SafeSave, AnOwnerThatCannotBeGivenLeavesTheCopyTheSaversOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
  ASSERT_EQ(::chmod(Dir.Path().c_str(), 0777), 0);
  const std::string target = Dir.File("shared.txt");
  WriteFile(target, "old\n");
  ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
  // Root inside the namespace has no power over a file whose owner is not mapped there, so the
  // mode bits must grant the write.
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);

  // An exit code apart from 0 (saved) and 1 (save failed), so the parent can tell a missing
  // facility from a failure.
  constexpr int NoNamespace = 2;
  const pid_t child = ::fork();
  if (child == 0) {
    // "0 0 1" maps the single id 0 to id 0 outside, which leaves 4321 and 8765 without a mapping.
    // The kernel wants setgroups denied before a process without privilege in the parent namespace
    // may write gid_map, so that write comes first.
    const bool entered = ::unshare(CLONE_NEWUSER) == 0 && WriteFileChecked("/proc/self/setgroups", "deny") &&
                         WriteFileChecked("/proc/self/uid_map", "0 0 1") &&
                         WriteFileChecked("/proc/self/gid_map", "0 0 1");
    if (!entered) ::_exit(NoNamespace);
    ::_exit(SaveDocument(Document, target).Ok() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == NoNamespace) GTEST_SKIP() << "no user namespaces here";

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(target), "b;2\na;1\n");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
}

// Without /proc the finished nameless file could not be linked into its
// folder: the save takes a named temporary file from the start instead,
// and leaves nothing of it behind.
TEST_F(SafeSave, WithoutProcTheTemporaryFileIsNamedAndReplacesTheTarget) {
  const std::string target = Dir.File("out.txt");
  WriteFile(target, "old\n");
  constexpr int NoPrivateMounts = 2;
  const pid_t child = ::fork();
  if (child == 0) {
    // The mounts are made private, recursively, before the empty tmpfs covers /proc; otherwise the
    // cover could spread to the namespace of the test process.
    const bool hidden = ::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                        ::mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0;
    if (!hidden) ::_exit(NoPrivateMounts);
    ::_exit(SaveDocument(Document, target).Ok() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == NoPrivateMounts) GTEST_SKIP() << "cannot hide /proc here";

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(target), "b;2\na;1\n");
  EXPECT_EQ(ListFolder(Dir.Path()), "in.txt out.txt");
}

TEST_F(SafeSave, OtherHardLinksKeepTheOldContents) {
  const std::string target = Dir.File("out.txt");
  WriteFile(target, "old\n");
  // Both names share one inode, so a save that wrote in place would change the text under both;
  // replacing the name leaves the old inode to the other link.
  ASSERT_EQ(::link(target.c_str(), Dir.File("other.txt").c_str()), 0);

  ASSERT_TRUE(SaveDocument(Document, target).Ok());

  EXPECT_EQ(ReadFile(target), "b;2\na;1\n");
  EXPECT_EQ(ReadFile(Dir.File("other.txt")), "old\n");
}

// Source and target are the same file here, so losing the old contents before the rows are out
// would show as missing text.
TEST_F(SafeSave, OverwritesTheLoadedFileItself) {
  ASSERT_TRUE(SaveDocument(Document, Dir.File("in.txt")).Ok());
  EXPECT_EQ(ReadFile(Dir.File("in.txt")), "b;2\na;1\n");
}

TEST_F(SafeSave, WritesThroughASymbolicLink) {
  const std::string real = Dir.File("real.txt");
  WriteFile(real, "old\n");
  // The link is relative and resolves against its own folder, not the working directory, so the
  // save has to follow it that way.
  ASSERT_EQ(::symlink("real.txt", Dir.File("link.txt").c_str()), 0);

  ASSERT_TRUE(SaveDocument(Document, Dir.File("link.txt")).Ok());

  EXPECT_EQ(ReadFile(real), "b;2\na;1\n");
  struct stat info {};
  // lstat looks at the link itself, where stat would follow it and report the regular file.
  ASSERT_EQ(::lstat(Dir.File("link.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link itself stays a link";
}

TEST_F(SafeSave, RefusalsLeaveTheTargetAlone) {
  const std::string readOnly = Dir.File("readonly.txt");
  WriteFile(readOnly, "keep me\n");
  // There is no skip for root, who could write despite mode 0444: the refusal is expected for any
  // user.
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ::mkdir(Dir.File("folder").c_str(), 0755);

  const struct {
    std::string Target;
    std::string Reason;
  } cases[] = {
      {readOnly, "the file is read-only"},
      {Dir.File("folder"), "Is a directory"},
      {Dir.File("no-such-folder/out.txt"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const TIoStatus status = SaveDocument(Document, c.Target);
    EXPECT_FALSE(status.Ok()) << c.Target;
    EXPECT_EQ(status.Reason(), c.Reason) << c.Target;
  }
  EXPECT_EQ(ReadFile(readOnly), "keep me\n");
  // Also shows that the missing folder was not created and that no temporary file stayed behind.
  EXPECT_EQ(ListFolder(Dir.Path()), "folder in.txt readonly.txt");
}

TEST_F(SafeSave, AFolderThatCannotBeWrittenGivesAnError) {
  const std::string folder = Dir.File("locked");
  std::string reason;
  if (::geteuid() == 0) {
    // Permission bits do not stop root; a read-only mount does.
    TScratchMount mount(folder, "ro");
    if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a read-only folder here";
    const TIoStatus status = SaveDocument(Document, folder + "/out.txt");
    EXPECT_FALSE(status.Ok());
    EXPECT_EQ(status.Reason(), "Read-only file system");
    // The status names the folder, not the target file, as the place of the failure.
    EXPECT_EQ(status.Folder(), folder);
  } else {
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    const TIoStatus status = SaveDocument(Document, folder + "/out.txt");
    EXPECT_FALSE(status.Ok());
    EXPECT_EQ(status.Reason(), "Permission denied");
    EXPECT_EQ(status.Folder(), folder);
    EXPECT_EQ(ListFolder(folder), "");
  }
}

// Rows enough for a file of about `bytes` bytes, so that large saves take
// the path that writes straight to disk; the size is deliberately no whole
// number of disk blocks.
std::string ManyRows(std::size_t bytes) {
  // Stops at the first row that reaches `bytes`, so the result runs over by less than one row plus
  // the 9 bytes of the last line.
  std::string rows;
  for (std::size_t row = 0; rows.size() < bytes; ++row) {
    rows += "row " + std::to_string(row) + ";" + std::to_string(row * 7919 % 1000) + ";some text to fill the disk\n";
  }
  return rows + "last;1;x\n";
}

TEST_F(SafeSave, ALargeSaveHoldsExactlyTheRowsInTheirOrder) {
  WriteFile(Dir.File("big.txt"), ManyRows(std::size_t{12} << 20));
  TTableDocument document = Load(Dir.File("big.txt"), ';');
  SortRowOrder(document, {TSortKey{1, false}}, TCollator("", TCodePage("UTF-8")));
  // The rows written to memory serve as the model, so this compares the path to disk with the one
  // the tests above check byte by byte.
  TMemorySink expected;
  ASSERT_TRUE(WriteRows(document, expected).Ok());

  ASSERT_TRUE(SaveDocument(document, Dir.File("out.txt")).Ok());

  EXPECT_TRUE(ReadFile(Dir.File("out.txt")) == expected.Bytes);
}

TEST_F(SafeSave, AFullDiskKeepsTheOldFileIntact) {
  const std::string folder = Dir.File("small");
  TScratchMount mount(folder, "size=64k");
  if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
  const std::string target = folder + "/out.txt";
  WriteFile(target, "the old file\n");
  // Fill the disk, then ask for saves larger than what is left.
  WriteFile(folder + "/filler", std::string(60 * 1024, 'f'));
  // With pages of 4 KiB the old file takes one and the filler 15, which uses up the 64 KiB. One
  // save of about 64 KiB and one of about 12 MiB then both run out of space; their source lies
  // outside the small mount.
  for (const std::size_t size : {std::size_t{64} << 10, std::size_t{12} << 20}) {
    WriteFile(Dir.File("big.txt"), ManyRows(size));
    const TTableDocument document = Load(Dir.File("big.txt"), ';');

    const TIoStatus status = SaveDocument(document, target);

    EXPECT_FALSE(status.Ok()) << size;
    EXPECT_EQ(status.Reason(), "No space left on device") << size;
    // The old text can only survive if the target is left untouched until the new file is
    // complete.
    EXPECT_EQ(ReadFile(target), "the old file\n") << size;
    EXPECT_EQ(ListFolder(folder), "filler out.txt") << "the temporary file is removed";
  }
}

TEST(FdSink, ReportsAFailedWrite) {
  // /dev/full opens normally but fails writes with ENOSPC, so the error comes from the write
  // itself without filling a disk.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  TFdSink sink(fd);
  const TIoStatus status = sink.Write("abc", 3);
  ::close(fd);
  EXPECT_FALSE(status.Ok());
  // Asked for after close, so the reason has to come from the status and not from errno as it
  // stands by then.
  EXPECT_EQ(status.Reason(), "No space left on device");
}

}  // namespace
}  // namespace lorvane
