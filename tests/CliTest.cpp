/*
 * Starts the real lorvane-sort as a child process and compares its exit status, its two output
 * streams and the files it leaves with fixed expectations, while some tests call the key parser,
 * option table, help wrapper and progress printer directly. Many tests are tables of cases, each
 * laid out in a temporary folder before RunCli or RunShell starts the program there. ExpectOutputs
 * takes runs that succeed and repeats them under both in-memory sorting methods; ExpectShellRuns
 * takes bash lines for pipes, redirections and failures. Several tests repeat a case with -S 1, so
 * one expectation covers sorting in memory and through temporary runs.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"
#include "cli/CommandLine.h"
#include "cli/HelpWrap.h"
#include "cli/OptionTable.h"
#include "cli/OptionValues.h"
#include "cli/ProgressPrinter.h"
#include "encoding/TextEncoding.h"
#include "sort/KeyKinds.h"

namespace lorvane {
namespace {

using test::FileExists;
using test::ListFolder;
using test::ReadFile;
using test::RunCli;
using test::RunShell;
using test::StartCli;
using test::TRun;
using test::TScratchMount;
using test::TTempDir;
using test::WriteFile;

// Runs lorvane-sort, sends it `signal` at the moment it starts to flush its
// finished temporary file to disk, and returns its wait status; -1 when this
// process may not trace its child.
int RunCliSignalledWhileSaving(const TTempDir& dir, const std::vector<std::string>& arguments, int signal) {
  // The predicate is asked at each system call entry, so the signal is sent once fsync has been
  // entered but before the kernel carries it out. A program that never calls fsync runs to its
  // end, and the status returned is then that of a normal exit, not of a death by signal.
  return test::RunCliSignalledAt(dir, arguments, signal,
                                 [](long number, const unsigned long long*) { return number == SYS_fsync; });
}

// Column 2 holds two cities twice, which leaves ties for a second key to settle, and two names
// differ only in the case of a letter, which shows how the collation ranks case. The tests quote
// its three columns and sorted orders literally, so an edit here changes expectations in several
// of them.
const std::string People = "张伟;北京;41\nAlice;上海;35\n李娜;北京;47\nbob;上海;24\nalice;广州;37\n";

// Files by name and content, laid out afresh for each case of a table.
using TFiles = std::vector<std::pair<std::string, std::string>>;

// An empty list leaves the folder empty; cases that expect a listing of "" afterwards depend on
// that.
void LayOut(const TTempDir& dir, const TFiles& files) {
  for (const auto& [name, content] : files) WriteFile(dir.File(name), content);
}

// A run of lorvane-sort that succeeds, and what it writes to standard output.
struct TOutputCase {
  std::string Name;
  // Handed to the program one by one without a shell, so a tab or a bar needs no quoting. They
  // must send the rows to standard output themselves, with -o - or its like, since the saved files
  // of such a run are not looked at.
  std::vector<std::string> Arguments;
  // Becomes LC_ALL of the child and so picks the collation when no --collation is given: the root
  // order puts Latin names before Chinese ones, while zh_CN puts the Chinese ones first, in pinyin
  // order.
  std::string Locale;
  // Compared byte for byte, line ends included.
  std::string Expected;
};

// Runs each case in a folder of its own holding `files`, sorted by one sort
// over every key and by one pass per key.
void ExpectOutputs(const TFiles& files, std::span<const TOutputCase> cases) {
  // Both rounds share one expected text, so a difference between the two sorting methods shows up
  // as a failure that names the round.
  for (const bool byPasses : {false, true}) {
    // The guard lives for one round of the outer loop: its constructor sets the variable in this
    // process, the children inherit it when they are forked, and its destructor unsets it before
    // the next round. It can be neither copied nor moved, so the optional has to be built in place
    // by this one expression.
    const std::optional<test::TSortByPasses> passes =
        byPasses ? std::make_optional<test::TSortByPasses>() : std::nullopt;
    for (const TOutputCase& c : cases) {
      // A fresh folder for each case and round, so that a file saved by one run cannot be read or
      // listed by the next.
      TTempDir dir;
      LayOut(dir, files);

      const TRun run = RunCli(dir, c.Arguments, c.Locale);

      // Standard error is printed with a failure but not compared, so a case that must also stay
      // silent belongs in ExpectShellRuns, which does compare it.
      EXPECT_EQ(run.Exit, 0) << c.Name << (byPasses ? ", by passes: " : ": ") << run.Err;
      EXPECT_EQ(run.Out, c.Expected) << c.Name << (byPasses ? ", by passes" : "");
    }
  }
}

// A bash command line in which "$SORT" is lorvane-sort, and how it ends;
// when Folder is given, what the folder it ran in holds afterwards.
struct TShellCase {
  std::string Name;
  std::string CommandLine;
  // The status of the whole bash line, which is that of its last command or of an explicit exit.
  // In a pipeline it is therefore the last program's status, which need not be lorvane-sort's.
  int Exit = 0;
  std::string Out = "";
  // Compared whole, so a case that leaves it out states that nothing at all is written to standard
  // error, warnings included.
  std::string Err = "";
  // Left out, the folder is not examined; an empty string is a real expectation, that the folder
  // holds nothing. The names are sorted and parted by single spaces, as in "in.txt out.txt".
  std::optional<std::string> Folder = std::nullopt;
};

// Runs each case in a folder of its own holding `files`.
void ExpectShellRuns(const TFiles& files, std::span<const TShellCase> cases) {
  for (const TShellCase& c : cases) {
    TTempDir dir;
    LayOut(dir, files);

    // Runs under the default C.UTF-8; a case that needs Chinese order exports LC_ALL inside its
    // own command line, which overrides the value for the programs started after it.
    const TRun run = RunShell(dir, c.CommandLine);

    EXPECT_EQ(run.Exit, c.Exit) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err, c.Err) << c.Name;
    EXPECT_EQ(run.Out, c.Out) << c.Name;
    if (c.Folder) {
      // RunShell has already removed the files it caught the two streams in, so what is listed
      // comes from the case's files and from the command line itself. A temporary file left behind
      // by the sorter would show here.
      EXPECT_EQ(ListFolder(dir.Path()), *c.Folder) << c.Name;
    }
  }
}

TEST(Cli, SortsIntoTheDefaultSaveName) {
  TTempDir dir;
  WriteFile(dir.File("people.txt"), People);

  // Column 2 ascends in pinyin order, 北京, 广州, 上海, and column 1 descends within equal cities. So 张
  // (zhang) comes before 李 (li) among the first two rows, and bob before Alice among the last two.
  const TRun run = RunCli(dir, {"-k", "2", "-k", "1:desc", "people.txt"}, "zh_CN.UTF-8");

  EXPECT_EQ(run.Exit, 0) << run.Err;
  // Without -o the rows go to a file named after the input, with _sort put before the extension,
  // and standard output must stay empty.
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(ReadFile(dir.File("people_sort.txt")),
            "张伟;北京;41\n李娜;北京;47\nalice;广州;37\nbob;上海;24\nAlice;上海;35\n");
}

TEST(Cli, WritesToStandardOutputOrTheNamedFile) {
  // With no -k the key is column 1, where alice precedes Alice because only case differs. With -t
  // none the whole line is the key, and there 上 against 广 is a stronger difference than case, so
  // Alice;上海 comes before alice;广州. The repeated options are accepted because "tab" and a literal
  // tab name the same separator; values that differ are a usage error, tested further down.
  const TOutputCase cases[] = {
      {.Name = "-o - in the root collation",
       .Arguments = {"-o", "-", "in.txt"},
       .Locale = "C.UTF-8",
       .Expected = "alice;广州;37\nAlice;上海;35\nbob;上海;24\n张伟;北京;41\n李娜;北京;47\n"},
      {.Name = "-o - in Chinese order",
       .Arguments = {"-o", "-", "in.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "李娜;北京;47\n张伟;北京;41\nalice;广州;37\nAlice;上海;35\nbob;上海;24\n"},
      {.Name = "options joined to their values",
       .Arguments = {"-o-", "-k3:desc", "in.txt"},
       .Locale = "C",
       .Expected = "李娜;北京;47\n张伟;北京;41\nalice;广州;37\nAlice;上海;35\nbob;上海;24\n"},
      {.Name = "no separator",
       .Arguments = {"-t", "none", "-o", "-", "in.txt"},
       .Locale = "C",
       .Expected = "Alice;上海;35\nalice;广州;37\nbob;上海;24\n张伟;北京;41\n李娜;北京;47\n"},
      {.Name = "space separator",
       .Arguments = {"-t", "space", "-o", "-", "words.txt"},
       .Locale = "C",
       .Expected = "x b\ny a\n"},
      {.Name = "tab separator",
       .Arguments = {"-t", "tab", "-k", "2", "-o", "-", "tabs.txt"},
       .Locale = "C",
       .Expected = "q\t1\np\t2\n"},
      {.Name = "repeated -t and -o that agree",
       .Arguments = {"-t", "tab", "-t\t", "-k", "2", "-o", "-", "-o-", "tabs.txt"},
       .Locale = "C",
       .Expected = "q\t1\np\t2\n"},
      {.Name = "pipe separator",
       .Arguments = {"-t", "|", "-k", "2:desc", "-o", "-", "pipes.txt"},
       .Locale = "C",
       .Expected = "m|3\nn|1\n"},
      {.Name = "long names, with = and with the value after",
       .Arguments = {"--field-separator=tab", "--key", "2", "--output", "-", "tabs.txt"},
       .Locale = "C",
       .Expected = "q\t1\np\t2\n"},
      {.Name = "long names abbreviated",
       .Arguments = {"--field=|", "--ke=2:desc", "--out=-", "pipes.txt"},
       .Locale = "C",
       .Expected = "m|3\nn|1\n"},
      {.Name = "the file before the options",
       .Arguments = {"pipes.txt", "-t|", "-k2", "-o", "-"},
       .Locale = "C",
       .Expected = "n|1\nm|3\n"},
      {.Name = "-- ends the options: a file whose name starts with a dash",
       .Arguments = {"-t|", "-o-", "--", "-pipes.txt"},
       .Locale = "C",
       .Expected = "m|3\nn|1\n"},
  };
  // Each case finds all of these files but reads one of them. The file whose name starts with a
  // dash has the same rows as pipes.txt, so that case turns on the name alone.
  ExpectOutputs({{"in.txt", People},
                 {"words.txt", "y a\nx b\n"},
                 {"tabs.txt", "p\t2\nq\t1\n"},
                 {"pipes.txt", "n|1\nm|3\n"},
                 {"-pipes.txt", "n|1\nm|3\n"}},
                cases);
}

TEST(Cli, ANamedOutputFileIsWrittenSafely) {
  TTempDir dir;
  // The line ends are CR LF on purpose: the sorted file has to keep them and not fall back to
  // plain line feeds.
  WriteFile(dir.File("in.txt"), "b\r\na\r\n");

  const TRun run = RunCli(dir, {"-o", "out.txt", "in.txt"});

  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "a\r\nb\r\n");
  // The listing shows that no temporary file stays beside the finished output.
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt out.txt");
}

// { echo before; lorvane-sort -o /dev/stdout in.txt; } > log.txt: a name for
// an open descriptor means that descriptor where the shell left it, in
// memory and through temporary runs alike.
TEST(Cli, ANameForAnOpenDescriptorWritesIntoIt) {
  const struct {
    std::string Name;
    // Given to -o as it stands. Relative names such as fd-link/1 are resolved in the case's
    // folder, since the child changes into it before it starts the program.
    std::string Output;
    // Tells where the rows must turn up: in the caught standard error, with log.txt left as it
    // was, or after the first line of log.txt.
    bool ToStandardError;
  } cases[] = {
      {.Name = "standard output's device", .Output = "/dev/stdout", .ToStandardError = false},
      {.Name = "descriptor 1 in /dev/fd", .Output = "/dev/fd/1", .ToStandardError = false},
      {.Name = "descriptor 1 in /proc", .Output = "/proc/self/fd/1", .ToStandardError = false},
      {.Name = "a link to standard output", .Output = "stdout-link", .ToStandardError = false},
      {.Name = "a dot in the folder", .Output = "/proc/self/./fd/1", .ToStandardError = false},
      {.Name = "a doubled slash", .Output = "/proc/self/fd//1", .ToStandardError = false},
      {.Name = "through a link to the folder", .Output = "fd-link/1", .ToStandardError = false},
      {.Name = "standard error's device", .Output = "/dev/stderr", .ToStandardError = true},
      {.Name = "descriptor 2 in /dev/fd", .Output = "/dev/fd/2", .ToStandardError = true},
  };
  for (const auto& c : cases) {
    // The empty list sorts in memory; -S 1 gives so small a memory budget that the same rows go
    // through temporary runs. Both ways have their own path to the output, so both are checked for
    // every name.
    for (const std::vector<std::string>& budget : {std::vector<std::string>{}, std::vector<std::string>{"-S", "1"}}) {
      TTempDir dir;
      WriteFile(dir.File("in.txt"), "b\na\n");
      // The child gets this file open at its end but not in append mode, so its write offset is 7,
      // just after "before\n". Opening the file anew by name would start at offset 0 and overwrite
      // that line, and replacing the file would lose it.
      WriteFile(dir.File("log.txt"), "before\n");
      ASSERT_EQ(::symlink("/dev/stdout", dir.File("stdout-link").c_str()), 0);
      // The link leads to /proc/self, which the kernel resolves for the process that follows it.
      // In the child fd-link/1 therefore means the child's own descriptor 1, not one of this test
      // process.
      ASSERT_EQ(::symlink("/proc/self/fd", dir.File("fd-link").c_str()), 0);
      std::vector<std::string> arguments = budget;
      arguments.insert(arguments.end(), {"-o", c.Output, "in.txt"});

      // With a file named for standard output, RunCli leaves Out empty and does not delete the
      // file, which is why the rows are read from log.txt below.
      const TRun run = RunCli(dir, arguments, "C.UTF-8", dir.File("log.txt"));

      const std::string label = c.Name + (budget.empty() ? "" : ", -S 1");
      EXPECT_EQ(run.Exit, 0) << label << ": " << run.Err;
      EXPECT_EQ(ReadFile(dir.File("log.txt")), c.ToStandardError ? "before\n" : "before\na\nb\n") << label;
      if (c.ToStandardError) {
        EXPECT_EQ(run.Err, "a\nb\n") << label;
      }
      EXPECT_EQ(ListFolder(dir.Path()), "fd-link in.txt log.txt stdout-link") << label;
    }
  }
}

TEST(Cli, ANameForStandardOutputWritesIntoAPipe) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "b\na\n");
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // A FIFO opened for reading without blocking opens at once, even with no writer. It must be open
  // before the child starts, or the child would wait for a reader when it opens the FIFO as its
  // standard output, while this process waits for the child.
  const int reader = ::open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  const TRun run = RunCli(dir, {"-o", "/dev/stdout", "in.txt"}, "C.UTF-8", dir.File("pipe"));

  char buffer[64];
  // The child has ended by now, so its rows must have fitted into the pipe's buffer, which four
  // bytes do. With no writer left the read cannot hang: it gives the bytes, or 0 when nothing was
  // written.
  const ssize_t length = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  // A failed read returns -1, which as a size would be enormous; raised to 0 it gives an empty
  // string and a plain mismatch.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(length, 0))), "a\nb\n");
}

TEST(Cli, AFileWithoutRowsGivesAnEmptyOutput) {
  const struct {
    std::string Name;
    std::string Content;
  } cases[] = {
      {.Name = "an empty file", .Content = ""},
      {.Name = "only line breaks", .Content = "\n\r\n\n"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), c.Content);
    // An older result stands in the way, so the test can tell an output that was replaced by an
    // empty one from an output that was never written.
    WriteFile(dir.File("in_sort.txt"), "old");

    // Column 3 does not exist in either file, yet this is no error: without rows there is no
    // column count for the key to exceed. With rows the same mistake is a usage error, "key column
    // 4 is beyond the file's 3 column(s)".
    const TRun run = RunCli(dir, {"-k", "3", "in.txt"});

    EXPECT_EQ(run.Exit, 0) << c.Name << ": " << run.Err;
    // Checked apart from the content, to tell an empty output from a missing one.
    EXPECT_TRUE(FileExists(dir.File("in_sort.txt"))) << c.Name;
    EXPECT_EQ(ReadFile(dir.File("in_sort.txt")), "") << c.Name;
  }
}

TEST(Cli, UsageErrorsExitTwoWithAMessageAndAHint) {
  const struct {
    std::string Name;
    std::vector<std::string> Arguments;
    // The start of the message after the program's name, not all of it, so a case may stop before
    // the part that lists the allowed words. The largest column is 2147483647, hence 2147483648 as
    // the first number refused. Where a command line has two mistakes the first one is reported:
    // -kx before -x gives "bad key 'x'".
    std::string Message;
  } cases[] = {
      {.Name = "unknown long option", .Arguments = {"--bogus", "in.txt"}, .Message = "unknown option '--bogus'"},
      {.Name = "unknown short option", .Arguments = {"-x", "in.txt"}, .Message = "unknown option '-x'"},
      {.Name = "two-byte separator", .Arguments = {"-t", "ab", "in.txt"}, .Message = "bad separator 'ab'"},
      {.Name = "full-width separator", .Arguments = {"-t", "；", "in.txt"}, .Message = "bad separator '；'"},
      {.Name = "empty separator", .Arguments = {"-t", "", "in.txt"}, .Message = "bad separator ''"},
      {.Name = "line feed separator", .Arguments = {"-t", "\n", "in.txt"}, .Message = "bad separator '\\n'"},
      {.Name = "carriage return separator", .Arguments = {"-t", "\r", "in.txt"}, .Message = "bad separator '\\r'"},
      {.Name = "column zero", .Arguments = {"-k", "0", "in.txt"}, .Message = "bad key '0'"},
      {.Name = "column not a number",
       .Arguments = {"-k", "x", "in.txt"},
       .Message = "bad key 'x': 'x' is not a column number"},
      {.Name = "unknown word after the column",
       .Arguments = {"-k", "2:up", "in.txt"},
       .Message = "bad key '2:up': 'up' is not one of asc, desc, text, num, natural"},
      {.Name = "numeric instead of num",
       .Arguments = {"-k", "2:numeric", "in.txt"},
       .Message = "bad key '2:numeric': 'numeric' is not one of"},
      {.Name = "an order given twice",
       .Arguments = {"-k", "2:desc:desc", "in.txt"},
       .Message = "bad key '2:desc:desc': 'desc' is given twice"},
      {.Name = "a kind given twice",
       .Arguments = {"-k", "2:num:asc:num", "in.txt"},
       .Message = "bad key '2:num:asc:num': 'num' is given twice"},
      {.Name = "word after order and kind",
       .Arguments = {"-k", "2:desc:num:x", "in.txt"},
       .Message = "bad key '2:desc:num:x': 'x' is not one of"},
      {.Name = "empty word after a colon",
       .Arguments = {"-k", "2:", "in.txt"},
       .Message = "bad key '2:': '' is not one of"},
      {.Name = "no column before a colon",
       .Arguments = {"-k", ":num", "in.txt"},
       .Message = "bad key ':num': '' is not a column number"},
      {.Name = "upper-case kind",
       .Arguments = {"-k", "2:NUM", "in.txt"},
       .Message = "bad key '2:NUM': 'NUM' is not one of"},
      {.Name = "a column in a num and a natural key",
       .Arguments = {"-k", "1:num", "-k", "1:natural", "in.txt"},
       .Message = "column 1 is named in two keys"},
      {.Name = "--header with a value",
       .Arguments = {"--header=1", "in.txt"},
       .Message = "option --header takes no value"},
      {.Name = "--check with a value",
       .Arguments = {"--check=yes", "in.txt"},
       .Message = "option --check takes no value"},
      {.Name = "-c with -o",
       .Arguments = {"-c", "-o", "x.txt", "in.txt"},
       .Message = "options -c (--check) and -o (--output) cannot be used together"},
      {.Name = "column far past the range",
       .Arguments = {"-k", "99999999999", "in.txt"},
       .Message = "bad key '99999999999': column out of range (1 to 2147483647)"},
      {.Name = "column just past the range",
       .Arguments = {"-k", "2147483648:desc", "in.txt"},
       .Message = "bad key '2147483648:desc': column out of range (1 to 2147483647)"},
      {.Name = "a column in two keys",
       .Arguments = {"-k", "1", "-k", "1:desc", "in.txt"},
       .Message = "column 1 is named in two keys"},
      {.Name = "key column beyond the file",
       .Arguments = {"-k", "4", "in.txt"},
       .Message = "key column 4 is beyond the file's 3 column(s)"},
      {.Name = "-k without a value", .Arguments = {"-k"}, .Message = "option -k needs a value"},
      {.Name = "an empty -e", .Arguments = {"-e", "", "in.txt"}, .Message = "the encoding is empty"},
      {.Name = "an empty --encoding=", .Arguments = {"--encoding=", "in.txt"}, .Message = "the encoding is empty"},
      {.Name = "an empty --encoding", .Arguments = {"--encoding", "", "in.txt"}, .Message = "the encoding is empty"},
      {.Name = "two different separators",
       .Arguments = {"-t", ",", "-t;", "in.txt"},
       .Message = "-t given twice with different values, ',' and ';'"},
      {.Name = "two different outputs",
       .Arguments = {"-o", "a.txt", "-o", "-", "in.txt"},
       .Message = "-o given twice with different values, 'a.txt' and '-'"},
      {.Name = "--collation without a value",
       .Arguments = {"--collation"},
       .Message = "option --collation needs a value"},
      {.Name = "an abbreviation of two long options",
       .Arguments = {"--he", "in.txt"},
       .Message = "option '--he' is ambiguous; possibilities: --header --help"},
      {.Name = "an unknown short option in a group", .Arguments = {"-kx", "-x", "in.txt"}, .Message = "bad key 'x'"},
      {.Name = "an unknown option after a group",
       .Arguments = {"-t;", "-qk1", "in.txt"},
       .Message = "unknown option '-q'"},
      {.Name = "a long option without its value",
       .Arguments = {"in.txt", "--key"},
       .Message = "option --key needs a value"},
      {.Name = "no arguments", .Arguments = {}, .Message = "no input file given"},
      {.Name = "two input files", .Arguments = {"in.txt", "other.txt"}, .Message = "more than one input file given"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), People);

    const TRun run = RunCli(dir, c.Arguments);

    // Status 2 marks a mistake in the command line, even one that shows only after the file is
    // read, such as a key column beyond its last one; files that cannot be read or written give 1.
    EXPECT_EQ(run.Exit, 2) << c.Name;
    EXPECT_TRUE(run.Err.starts_with("lorvane-sort: " + c.Message)) << c.Name << ": " << run.Err;
    EXPECT_TRUE(run.Err.ends_with("\nTry 'lorvane-sort --help' for more information.\n")) << c.Name << ": " << run.Err;
    // Exactly two line feeds, one for the message and one for the hint. This holds for the line
    // feed separator too only because the message shows it escaped as \n.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Out, "") << c.Name;
    // A refused command line must not leave an output under the default save name.
    EXPECT_FALSE(FileExists(dir.File("in_sort.txt"))) << c.Name;
  }
}

TEST(Cli, FileErrorsExitOneAndLeaveTheOutputAlone) {
  // One folder serves all cases, since none of them may change it; the checks after the loop then
  // cover every run at once.
  TTempDir dir;
  WriteFile(dir.File("in.txt"), People);
  WriteFile(dir.File("locked.txt"), "keep\n");
  // The expected text is the program's own, "the file is read-only", and not the system's wording
  // that the other cases show.
  ASSERT_EQ(::chmod(dir.File("locked.txt").c_str(), 0444), 0);

  const struct {
    std::string Name;
    std::vector<std::string> Arguments;
    // Compared whole, so these errors must come without the hint that usage errors carry. Bytes
    // that cannot be shown are written in the shell's $'...' form, in octal: 0xE9 is 233, which
    // gives \351. A name with a space gets plain quotes, one with an apostrophe double quotes, and
    // Chinese letters none.
    std::string Error;
  } cases[] = {
      {.Name = "missing input",
       .Arguments = {"missing.txt"},
       .Error = "lorvane-sort: missing.txt: No such file or directory\n"},
      {.Name = "a folder as input", .Arguments = {"."}, .Error = "lorvane-sort: .: Is a directory\n"},
      {.Name = "read-only output",
       .Arguments = {"-o", "locked.txt", "in.txt"},
       .Error = "lorvane-sort: locked.txt: the file is read-only\n"},
      {.Name = "output in a missing folder",
       .Arguments = {"-o", "nowhere/out.txt", "in.txt"},
       .Error = "lorvane-sort: nowhere/out.txt: No such file or directory\n"},
      // Names a shell would read differently are quoted, control characters escaped.
      {.Name = "a line break in a name",
       .Arguments = {"a\nb.txt"},
       .Error = "lorvane-sort: 'a'$'\\n''b.txt': No such file or directory\n"},
      {.Name = "an escape character in a name",
       .Arguments = {"\x1b[31mred"},
       .Error = "lorvane-sort: $'\\033''[31mred': No such file or directory\n"},
      {.Name = "a tab and CR in an output name",
       .Arguments = {"-o", "no\t\rwhere/out.txt", "in.txt"},
       .Error = "lorvane-sort: 'no'$'\\t\\r''where/out.txt': No such file or directory\n"},
      {.Name = "a space in a name",
       .Arguments = {"my list.txt"},
       .Error = "lorvane-sort: 'my list.txt': No such file or directory\n"},
      {.Name = "an apostrophe in a name",
       .Arguments = {"it's.txt"},
       .Error = "lorvane-sort: \"it's.txt\": No such file or directory\n"},
      {.Name = "bytes that are not UTF-8",
       .Arguments = {"caf\xe9.txt"},
       .Error = "lorvane-sort: 'caf'$'\\351''.txt': No such file or directory\n"},
      {.Name = "an output in a folder whose name is not UTF-8",
       .Arguments = {"-o", "\xff\xfe/out.txt", "in.txt"},
       .Error = "lorvane-sort: $'\\377\\376''/out.txt': No such file or directory\n"},
      {.Name = "a C1 control character",
       .Arguments = {"a\xc2\x85"},
       .Error = "lorvane-sort: 'a'$'\\302\\205': No such file or directory\n"},
      {.Name = "Chinese characters unquoted",
       .Arguments = {"张三.txt"},
       .Error = "lorvane-sort: 张三.txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCli(dir, c.Arguments);
    EXPECT_EQ(run.Exit, 1) << c.Name;
    EXPECT_EQ(run.Err, c.Error) << c.Name;
  }
  // The read-only file keeps its content, and the listing after it shows that neither an output
  // nor a temporary file came from any of the runs.
  EXPECT_EQ(ReadFile(dir.File("locked.txt")), "keep\n");
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt locked.txt");
}

// A folder that takes no new file is named, not just the file to be written.
TEST(Cli, AFolderThatCannotBeWrittenIsNamed) {
  for (const std::vector<std::string>& budget : {std::vector<std::string>{}, std::vector<std::string>{"-S", "1"}}) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), People);
    const std::string folder = dir.File("locked");
    std::string reason = "Permission denied";
    // Permission bits do not stop root; a read-only mount does.
    TScratchMount mount(folder, "ro");
    // Which obstacle applies depends on who runs the test, and the expected reason changes with
    // it: "Permission denied" for an ordinary user, "Read-only file system" for root.
    if (::geteuid() == 0) {
      // The skip leaves the whole test, so without the mount the -S 1 round does not run either.
      if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a read-only folder here";
      reason = "Read-only file system";
    } else {
      // Read and search rights stay, so the folder can still be entered and only the creation of a
      // file in it fails.
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    std::vector<std::string> arguments = budget;
    arguments.insert(arguments.end(), {"-o", "locked/out.txt", "in.txt"});

    const TRun run = RunCli(dir, arguments);

    EXPECT_EQ(run.Exit, 1);
    // The message names the output as it was given and then the folder, relative as well; the same
    // text is expected whether the rows were sorted in memory or through runs.
    EXPECT_EQ(run.Err, "lorvane-sort: locked/out.txt: cannot create a file in the folder locked: " + reason + "\n");
  }
}

// A link in a sticky folder that anyone may write is followed only as the
// kernel's fs.protected_symlinks would follow it, whatever that setting is:
// else another user could plant one to have root's file replaced.
TEST(Cli, ALinkPlantedInASharedStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  // A bare number is enough: chown does not ask for an account with that id, it just has to differ
  // from root's 0.
  constexpr uid_t Other = 12345;
  const struct {
    std::string Name;
    // The leading 1 is the sticky bit and the last digit the rights of everyone else: 01777 is
    // sticky and open to all, 0777 lacks the sticky bit, and 01755 is sticky but lets only its
    // owner write.
    mode_t FolderMode;
    uid_t FolderOwner;
    uid_t LinkOwner;
    // The first case is the one refused, and each later case changes a single fact of it, the
    // link's owner, the folder's owner or the mode, which is enough to have the link followed.
    bool Followed;
  } cases[] = {
      {.Name = "another user's link", .FolderMode = 01777, .FolderOwner = 0, .LinkOwner = Other, .Followed = false},
      {.Name = "the caller's own link", .FolderMode = 01777, .FolderOwner = 0, .LinkOwner = 0, .Followed = true},
      {.Name = "the folder owner's link",
       .FolderMode = 01777,
       .FolderOwner = Other,
       .LinkOwner = Other,
       .Followed = true},
      {.Name = "a folder without the sticky bit",
       .FolderMode = 0777,
       .FolderOwner = 0,
       .LinkOwner = Other,
       .Followed = true},
      {.Name = "a sticky folder others may not write",
       .FolderMode = 01755,
       .FolderOwner = 0,
       .LinkOwner = Other,
       .Followed = true},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& budget : {std::vector<std::string>{}, std::vector<std::string>{"-S", "1"}}) {
      const std::string label = c.Name + (budget.empty() ? "" : ", -S 1");
      TTempDir dir;
      WriteFile(dir.File("in.txt"), "b\na\n");
      WriteFile(dir.File("secret"), "root's\n");
      const std::string folder = dir.File("shared");
      ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
      // The mode is set by chmod and not by mkdir, whose mode is cut by the umask: under 022,
      // 01777 would become 01755, which is the setting of a different case here.
      ASSERT_EQ(::chmod(folder.c_str(), c.FolderMode), 0);
      ASSERT_EQ(::chown(folder.c_str(), c.FolderOwner, c.FolderOwner), 0);
      // The target is relative to the folder that holds the link, so ../secret from shared/ is the
      // file laid out above.
      ASSERT_EQ(::symlink("../secret", dir.File("shared/out.txt").c_str()), 0);
      // lchown changes the owner of the link itself; chown would follow it and give away the
      // target instead.
      ASSERT_EQ(::lchown(dir.File("shared/out.txt").c_str(), c.LinkOwner, c.LinkOwner), 0);
      std::vector<std::string> arguments = budget;
      arguments.insert(arguments.end(), {"-o", "shared/out.txt", "in.txt"});

      const TRun run = RunCli(dir, arguments);

      if (c.Followed) {
        EXPECT_EQ(run.Exit, 0) << label << ": " << run.Err;
        // A link that is followed stays in place and its target receives the rows, which is why
        // the folder listing below is the same for both outcomes.
        EXPECT_EQ(ReadFile(dir.File("secret")), "a\nb\n") << label;
      } else {
        EXPECT_EQ(run.Exit, 1) << label;
        EXPECT_EQ(run.Err,
                  "lorvane-sort: shared/out.txt: a symbolic link that another user owns in a shared sticky folder is "
                  "not followed\n")
            << label;
        // Refusal has to come before anything reaches the target, so its old content is checked as
        // well as the message.
        EXPECT_EQ(ReadFile(dir.File("secret")), "root's\n") << label;
      }
      EXPECT_EQ(ListFolder(folder), "out.txt") << label;
    }
  }
}

// 张三;北京 李四;上海 王五;广州 赵六;天津 in GBK, and the same rows in pinyin order.
const std::string GbkPeople =
    "\xd5\xc5\xc8\xfd;\xb1\xb1\xbe\xa9\n\xc0\xee\xcb\xc4;\xc9\xcf\xba\xa3\n"
    "\xcd\xf5\xce\xe5;\xb9\xe3\xd6\xdd\n\xd5\xd4\xc1\xf9;\xcc\xec\xbd\xf2\n";
// Still in the input's encoding: the program's output is compared with these bytes directly, so
// rows written as UTF-8 would not match.
const std::string GbkPeopleSorted =
    "\xc0\xee\xcb\xc4;\xc9\xcf\xba\xa3\n\xcd\xf5\xce\xe5;\xb9\xe3\xd6\xdd\n"
    "\xd5\xc5\xc8\xfd;\xb1\xb1\xbe\xa9\n\xd5\xd4\xc1\xf9;\xcc\xec\xbd\xf2\n";

TEST(Cli, SortsAFileInItsOwnEncodingAndSaysWhichItWas) {
  const struct {
    std::string Name;
    std::vector<std::string> Arguments;
    // The name as the report prints it, with the way it was found. A name given in small letters
    // is reported in capitals, and GBK given by name stays GBK, though detection calls the same
    // bytes GB18030.
    std::string Encoding;
  } cases[] = {
      {.Name = "detected", .Arguments = {"--timings", "-o", "-", "gbk.txt"}, .Encoding = "GB18030 (detected)"},
      {.Name = "named by -e", .Arguments = {"--timings", "-e", "GBK", "-o", "-", "gbk.txt"}, .Encoding = "GBK (named)"},
      {.Name = "named by --encoding=",
       .Arguments = {"--timings", "--encoding=gb18030", "-o", "-", "gbk.txt"},
       .Encoding = "GB18030 (named)"},
      {.Name = "auto detects",
       .Arguments = {"--timings", "--encoding", "auto", "-o", "-", "gbk.txt"},
       .Encoding = "GB18030 (detected)"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("gbk.txt"), GbkPeople);

    // The Chinese locale supplies the pinyin order that GbkPeopleSorted is written in.
    const TRun run = RunCli(dir, c.Arguments, "zh_CN.UTF-8");

    EXPECT_EQ(run.Exit, 0) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Out, GbkPeopleSorted) << c.Name;
    // The report has other lines too, so one line is searched for instead of comparing the whole.
    // The padding between label and value is part of the match, and a change to the report's
    // layout has to be made here as well.
    EXPECT_NE(run.Err.find("encoding                     " + c.Encoding + "\n"), std::string::npos)
        << c.Name << ": " << run.Err;
  }
}

// --timings says whether the separator was given or left to -t auto, also
// where auto keeps the default, in memory and through runs alike.
TEST(Cli, TimingsSayHowTheSeparatorWasChosen) {
  const struct {
    std::string File;
    std::vector<std::string> Arguments;
    // The last two cases show that the default separator counts as given when -t is absent, while
    // the first shows the same semicolon reported as detected because -t auto led to it.
    std::string Separator;
  } cases[] = {
      {"b;1\na;2\n", {"-t", "auto"}, "; (detected)"},
      {"b,1\na,2\n", {"-t", "auto"}, ", (detected)"},
      {"b;1\na;2\n", {"-t", ";"}, "; (given)"},
      {"b;1\na;2\n", {}, "; (given)"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& budget : {std::vector<std::string>{}, std::vector<std::string>{"-S", "1"}}) {
      TTempDir dir;
      WriteFile(dir.File("in.txt"), c.File);
      std::vector<std::string> arguments = budget;
      arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
      // The options common to all cases come last. -T names the case's own folder, so the runs
      // made under -S 1 do not depend on the machine's temporary folder.
      arguments.insert(arguments.end(), {"--timings", "-T", dir.Path(), "-o", "-", "in.txt"});

      const TRun run = RunCli(dir, arguments);

      EXPECT_EQ(run.Exit, 0) << run.Err;
      EXPECT_NE(run.Err.find("separator                    " + c.Separator + "\n"), std::string::npos)
          << testing::PrintToString(arguments) << ": " << run.Err;
    }
  }
}

// Whatever damage keeps a file from decoding, it is refused without -e just
// as -e with the encoding it is in refuses it, never sorted as another's.
TEST(Cli, ADamagedFileIsRefusedAsItsOwnEncodingRefusesIt) {
  const struct {
    std::string Name;
    // The literals are cut in two where a letter or digit follows an escape: joined, \x89c would
    // be read as one longer hexadecimal escape and \01 as an octal one. The UTF-16 bytes are given
    // with their length, 7, because they contain NULs.
    std::string Bytes;
    std::string Locale;
    std::string Encoding;
    // The offset counts bytes from the start of the file, mark included. The GBK text has four
    // rows of 10 bytes; cutting 2 of the 40 leaves half a character at offset 37, which is the
    // size less 3. In the UTF-8 text, rows of 9 and 8 bytes and seven more bytes put the bad one
    // at 24. In UTF-16 the seventh byte, at offset 6, lacks its partner.
    std::string Error;
  } cases[] = {
      {.Name = "GBK cut in its last character",
       .Bytes = GbkPeople.substr(0, GbkPeople.size() - 2),
       .Locale = "zh_CN.UTF-8",
       .Encoding = "GB18030",
       .Error = "not valid GB18030 at byte offset " + std::to_string(GbkPeople.size() - 3) +
                " (the file ends inside a character)"},
      {.Name = "UTF-8 with a bad last byte",
       .Bytes = "\xc3\x89"
                "cole;1\n\xc3\xa9t\xc3\xa9;2\nEcole;3\xff",
       .Locale = "en_US.UTF-8",
       .Encoding = "UTF-8",
       .Error = "not valid UTF-8 at byte offset 24"},
      {.Name = "a UTF-8 mark, then a byte no UTF-8 holds",
       .Bytes = "\xef\xbb\xbf\xff;1\n",
       .Locale = "C.UTF-8",
       .Encoding = "UTF-8",
       .Error = "not valid UTF-8 at byte offset 3"},
      {.Name = "UTF-16 without a mark, cut short",
       .Bytes = std::string("b\0;\0"
                            "1\0\n",
                            7),
       .Locale = "C.UTF-8",
       .Encoding = "UTF-16LE",
       .Error = "not valid UTF-16LE at byte offset 6 (the file ends inside a character)"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), c.Bytes);

    // The separator is fixed in both runs, so they differ only in how the encoding is found.
    const TRun detected = RunCli(dir, {"-t", ";", "in.txt"}, c.Locale);
    const TRun named = RunCli(dir, {"-t", ";", "-e", c.Encoding, "in.txt"}, c.Locale);

    EXPECT_EQ(detected.Exit, 1) << c.Name;
    EXPECT_EQ(detected.Err, "lorvane-sort: in.txt: " + c.Error + "\n") << c.Name;
    // Compared with each other and not just with the table, because the point is that detection
    // and -e say the same.
    EXPECT_EQ(named.Err, detected.Err) << c.Name;
    // Neither run may save anything, not even the rows before the damage.
    EXPECT_EQ(ListFolder(dir.Path()), "in.txt") << c.Name;
  }
}

TEST(Cli, AFileNotInTheNamedEncodingWritesNothing) {
  TTempDir dir;
  // The byte at offset 3 opens a two-byte character in Shift_JIS, and the line feed after it
  // cannot be its second half.
  WriteFile(dir.File("in.txt"), "ab;\x82\n");

  const TRun bad = RunCli(dir, {"-e", "Shift_JIS", "in.txt"});
  EXPECT_EQ(bad.Exit, 1);
  EXPECT_EQ(bad.Err, "lorvane-sort: in.txt: not valid Shift_JIS at byte offset 3\n");

  const TRun unknown = RunCli(dir, {"-e", "no-such-encoding", "in.txt"});
  // A name that is no encoding is a mistake in the command line and gives 2, while a file that
  // does not fit a known encoding gave 1 above.
  EXPECT_EQ(unknown.Exit, 2);
  EXPECT_TRUE(unknown.Err.starts_with("lorvane-sort: unknown encoding 'no-such-encoding'\n")) << unknown.Err;

  // Here -e is the last argument and has no value, which is a usage error too.
  EXPECT_EQ(RunCli(dir, {"in.txt", "-e"}).Exit, 2);
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt");
}

TEST(Cli, NumberNaturalNameAndHeaderKeys) {
  // The values probe how num reads a field. n/a and the empty field hold no number and tie with
  // each other; 1e3 lands between .5 and 7, where 1 belongs and 1000 does not; the blanks before 7
  // are skipped; 10 and 10.0 are equal. Ties keep the file's order when descending as well, so b
  // still comes before i.
  const std::string prices = "item;price\nb;10\na;9\nc;-0.25\nd;.5\ne;n/a\nf;1e3\ng;\nh;  7\ni;10.0\n";
  // By number 第2章 comes before 第10章 and file9 before file10; as text the digit 1 sorts before 2
  // and before 9, which turns both pairs round.
  const std::string chapters = "第10章;x\n第2章;y\nfile10;z\nfile9;w\n";
  // Not const, because the loop after the table puts -o - in front of every case's arguments. A
  // case that named another output would clash with it and be refused.
  std::vector<TOutputCase> cases = {
      {.Name = "num ascending: no number first, ties in order",
       .Arguments = {"--header", "-k", "2:num", "prices.txt"},
       .Locale = "C.UTF-8",
       .Expected = "item;price\ne;n/a\ng;\nc;-0.25\nd;.5\nf;1e3\nh;  7\na;9\nb;10\ni;10.0\n"},
      {.Name = "num descending: no number last, ties in order",
       .Arguments = {"--header", "-k", "2:desc:num", "prices.txt"},
       .Locale = "C.UTF-8",
       .Expected = "item;price\nb;10\ni;10.0\na;9\nh;  7\nf;1e3\nd;.5\nc;-0.25\ne;n/a\ng;\n"},
      {.Name = "text key for comparison",
       .Arguments = {"--header", "-k", "2", "prices.txt"},
       .Locale = "C.UTF-8",
       .Expected = "item;price\ng;\nh;  7\nc;-0.25\nd;.5\nb;10\ni;10.0\nf;1e3\na;9\ne;n/a\n"},
      {.Name = "without --header the first row is sorted too",
       .Arguments = {"-k", "1:desc", "prices.txt"},
       .Locale = "C.UTF-8",
       .Expected = "item;price\ni;10.0\nh;  7\ng;\nf;1e3\ne;n/a\nd;.5\nc;-0.25\nb;10\na;9\n"},
      {.Name = "natural",
       .Arguments = {"-k", "1:natural", "chapters.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "第2章;y\n第10章;x\nfile9;w\nfile10;z\n"},
      {.Name = "natural descending",
       .Arguments = {"-k", "1:desc:natural", "chapters.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "file10;z\nfile9;w\n第10章;x\n第2章;y\n"},
      {.Name = "text orders digits as text",
       .Arguments = {"-k", "1:text", "chapters.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "第10章;x\n第2章;y\nfile10;z\nfile9;w\n"},
      {.Name = "num then text",
       .Arguments = {"-k", "2:num", "-k", "1:desc", "ties.txt"},
       .Locale = "C.UTF-8",
       .Expected = "c;1\nb;1.00\na;01\nd;2\n"},
      {.Name = "header is the first non-blank line",
       .Arguments = {"--header", "-k", "1:desc", "blank.txt"},
       .Locale = "C.UTF-8",
       .Expected = "h\nb\na\n"},
      {.Name = "a header alone", .Arguments = {"--header", "header.txt"}, .Locale = "C.UTF-8", .Expected = "z;y\n"},
      {.Name = "names by their surnames' readings",
       .Arguments = {"-k", "1:name", "names.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "陈明\n高大富\n高富\n王五\n文天祥\n曾国藩\nSmith\n"},
      {.Name = "names in the national stroke order, the given name character by character",
       .Arguments = {"--collation=zh-u-co-gbstroke", "-k", "1:desc:name", "names.txt"},
       .Locale = "C.UTF-8",
       .Expected = "Smith\n曾国藩\n高富\n高大富\n陈明\n文天祥\n王五\n"},
      {.Name = "names in the national stroke order, a one-character given name first",
       .Arguments = {"--collation=zh-u-co-gbstroke", "-k", "1:name1", "names.txt"},
       .Locale = "C.UTF-8",
       .Expected = "王五\n文天祥\n陈明\n高富\n高大富\n曾国藩\nSmith\n"},
  };
  // Every case writes to standard output.
  for (TOutputCase& c : cases) c.Arguments.insert(c.Arguments.begin(), {"-o", "-"});
  // In ties.txt 01, 1.00 and 1 are one number, so the second key alone orders those rows, c, b, a.
  // In names.txt 曾 sorts last of the Chinese names because as a surname it is read zeng. 高大富 comes
  // before 高富 under name, but after it under name1, which puts the one-character given name first.
  ExpectOutputs({{"prices.txt", prices},
                 {"chapters.txt", chapters},
                 {"ties.txt", "a;01\nd;2\nb;1.00\nc;1\n"},
                 {"blank.txt", "\n\nh\na\nb\n"},
                 {"header.txt", "z;y\n"},
                 {"names.txt", "曾国藩\nSmith\n高富\n王五\n高大富\n陈明\n文天祥\n"}},
                cases);
}

TEST(Cli, RepeatedRowsDatesCaseAndChineseNumbers) {
  // Under -u the first row of equals stays. By id, 2;Li beats the later 2;li; over all fields both
  // remain and just the second 1;Wang goes; by name without case, Li, li and Li are one, which
  // leaves 2;Li and 1;Wang.
  const std::string customers = "id;name\n2;Li\n1;Wang\n2;li\n1;Wang\n3;Li\n";
  // Two spellings of 30 September tie and keep their order, o2 before o4. A year alone precedes
  // the days within it. 30 February does not exist, so o5 ranks with x as no date, first when
  // ascending and last when descending.
  const std::string orders = "o1;2024/10/1\no2;2024/9/30\no3;x\no4;2024年9月30日\no5;2024-02-30\no6;2024年\n";
  // 万 multiplies by 10,000 and 亿 by 100,000,000, so 1.2万 is 12000 and follows 9999. The full-width
  // １２ equals 12 and stays ahead of it as the earlier row, and －３ is read as -3.
  const std::string amounts = "a;1.2万\nb;１２\nc;9999\nd;－３\ne;12\nf;3亿\n";
  const std::vector<TOutputCase> cases = {
      {.Name = "-u keeps the first of rows equal on the key",
       .Arguments = {"-o", "-", "--header", "-u", "-k", "1:num", "customers.txt"},
       .Locale = "C.UTF-8",
       .Expected = "id;name\n1;Wang\n2;Li\n3;Li\n"},
      {.Name = "-u without -k removes only rows equal in every field",
       .Arguments = {"-o", "-", "--header", "-u", "customers.txt"},
       .Locale = "C.UTF-8",
       .Expected = "id;name\n1;Wang\n2;li\n2;Li\n3;Li\n"},
      {.Name = "-u -f: case does not tell rows apart",
       .Arguments = {"-o", "-", "--header", "-uf", "-k", "2", "customers.txt"},
       .Locale = "C.UTF-8",
       .Expected = "id;name\n2;Li\n1;Wang\n"},
      {.Name = "dates by value, no date first",
       .Arguments = {"-o", "-", "-k", "2:date", "orders.txt"},
       .Locale = "C.UTF-8",
       .Expected = "o3;x\no5;2024-02-30\no6;2024年\no2;2024/9/30\no4;2024年9月30日\no1;2024/10/1\n"},
      {.Name = "dates descending, no date last",
       .Arguments = {"-o", "-", "-k", "2:desc:date", "orders.txt"},
       .Locale = "C.UTF-8",
       .Expected = "o1;2024/10/1\no2;2024/9/30\no4;2024年9月30日\no6;2024年\no3;x\no5;2024-02-30\n"},
      {.Name = "full-width digits, 万 and 亿",
       .Arguments = {"-o", "-", "-k", "2:num", "amounts.txt"},
       .Locale = "C.UTF-8",
       .Expected = "d;－３\nb;１２\ne;12\nc;9999\na;1.2万\nf;3亿\n"},
      {.Name = "Chinese numerals in the natural order",
       .Arguments = {"-o", "-", "-k", "1:natural", "chapters.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "第九章\n第10章\n第十二章\n第一百章\n"},
  };
  // The chapters mix numerals with digits and come out by value: 九 is 9, then 10, 十二 is 12 and 一百
  // is 100.
  ExpectOutputs({{"customers.txt", customers},
                 {"orders.txt", orders},
                 {"amounts.txt", amounts},
                 {"chapters.txt", "第一百章\n第十二章\n第九章\n第10章\n"}},
                cases);
}

TEST(Cli, CheckTellsWhetherTheFileIsInOrder) {
  const TShellCase cases[] = {
      {.Name = "in order", .CommandLine = R"("$SORT" -c -k 1 in.txt)", .Folder = "in.txt"},
      {.Name = "in order by the default key", .CommandLine = R"("$SORT" --check in.txt)"},
      {.Name = "descending", .CommandLine = R"("$SORT" -c -k 2:desc:num in.txt)"},
      {.Name = "out of order: the first row that is, by its line in the file",
       .CommandLine = R"("$SORT" -c -k 2:num in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:5: disorder: c;0;y\n",
       .Folder = "in.txt"},
      {.Name = "with -u, a row equal to the one before is out of order",
       .CommandLine = R"("$SORT" -c -u -k 1 in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:4: disorder: b;1\n"},
      {.Name = "with -u and no key, whole rows",
       .CommandLine = R"("$SORT" -cu in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:4: disorder: b;1\n"},
      {.Name = "standard input",
       .CommandLine = R"(printf 'b\na\n' | "$SORT" -c -)",
       .Exit = 1,
       .Err = "lorvane-sort: -:2: disorder: a\n"},
      {.Name = "a header row is not checked", .CommandLine = R"(printf 'z\na\nb\n' | "$SORT" -c --header -)"},
  };
  ExpectShellRuns({{"in.txt", "a;1;x\nb;1\n\nb;1\nc;0;y\n"}}, cases);
}

// A file in a legacy encoding has its row named as text of a UTF-8 locale.
TEST(Cli, CheckNamesTheRowOfALegacyFileAsText) {
  TTempDir dir;
  // The numbers fall from 2 to 1, so the second line is the one reported.
  WriteFile(dir.File("in.txt"), "\xb1\xb1;2\n\xc4\xcf;1\n");  // 北;2, 南;1 in GB18030

  const TRun run = RunCli(dir, {"-c", "-e", "GB18030", "-k", "2:num", "in.txt"}, "zh_CN.UTF-8");

  EXPECT_EQ(run.Exit, 1);
  // The message holds the row in UTF-8 although the file does not, and reading it from the raw
  // bytes would fail this comparison.
  EXPECT_EQ(run.Err, "lorvane-sort: in.txt:2: disorder: 南;1\n");
}

// What removes, checks and compares rows is exact: -u drops only rows that
// are the same, -c names the same row from memory and through runs, and
// every reading of a field agrees with itself.
TEST(Cli, RemovesChecksAndComparesRowsExactly) {
  const TShellCase cases[] = {
      {.Name = "-u keeps a row that differs by a character the collation ignores",
       .CommandLine = R"(printf 'a\001\na\na\342\200\213\n' | "$SORT" -u -)",
       .Out = "a\na\001\na\u200b\n"},
      {.Name = "-u takes canonically equivalent texts for the same",
       .CommandLine = R"(printf 'e\314\201;1\n\303\251;2\n' | "$SORT" -u -k 1 -)",
       .Out = "e\u0301;1\n"},
      {.Name = "-u -f takes texts equal but for case and width for the same",
       .CommandLine = R"(printf 'b\nabc\n\357\275\201BC\n' | "$SORT" -u -f -)",
       .Out = "abc\nb\n"},
      {.Name = "-u through runs as in memory",
       .CommandLine = R"(printf 'a\001\nb\na\n' | "$SORT" -S 1 -u -)",
       .Out = "a\na\001\nb\n"},
      {.Name = "-c counts leading blank lines through runs",
       .CommandLine = R"(head -c 700000 /dev/zero | tr '\0' '\n' > in.txt; printf 'b\na\n' >> in.txt;
                         "$SORT" -c in.txt; "$SORT" -c -S 1M in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:700002: disorder: a\nlorvane-sort: in.txt:700002: disorder: a\n"},
      {.Name = "-c counts a header and line breaks in quoted fields alike in memory and through runs",
       .CommandLine =
           R"(printf 'h\n\n"x\ny";1\n"b\nc";2\n' > in.txt; "$SORT" -c --header in.txt; "$SORT" -c --header -S 1 in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:5: disorder: \"b\nc\";2\nlorvane-sort: in.txt:5: disorder: \"b\nc\";2\n"},
      {.Name = "-c in UTF-16 counts lines as in memory",
       .CommandLine = R"(printf '\377\376b\0\n\0\n\0a\0\n\0' > in.txt; "$SORT" -c in.txt; "$SORT" -c -S 1 in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:3: disorder: a\nlorvane-sort: in.txt:3: disorder: a\n"},
      {.Name = "-c names a legacy file's row as text through runs too",
       .CommandLine = R"(printf '\261\261;2\n\304\317;1\n' > in.txt; export LC_ALL=zh_CN.UTF-8;
                         "$SORT" -c -e GBK -k 2:num in.txt; "$SORT" -c -e GBK -k 2:num -S 1 in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:2: disorder: 南;1\nlorvane-sort: in.txt:2: disorder: 南;1\n"},
      {.Name = "-c names a short row as it stands, not completed",
       .CommandLine = R"(printf 'z;1;2\nb\n' | "$SORT" -c -)",
       .Exit = 1,
       .Err = "lorvane-sort: -:2: disorder: b\n"},
      {.Name = "the natural order's check agrees with its sort where full-width digits part",
       .CommandLine = R"(printf ',\357\274\221x\n,\357\274\221\357\274\222\n' > in.txt; export LC_ALL=zh_CN.UTF-8;
                         "$SORT" -k 1:natural -o out.txt in.txt && "$SORT" -c -k 1:natural out.txt &&
                         "$SORT" -c -S 1 -k 1:natural out.txt && cat out.txt)",
       .Out = ",１x\n,１２\n"},
      {.Name = "an empty file is an empty table in UTF-16LE",
       .CommandLine = R"(: > in.txt; "$SORT" -e UTF-16LE -o - in.txt && "$SORT" -e HZ -S 1 -o - in.txt)"},
      {.Name = "a few NULs do not make a file UTF-16",
       .CommandLine = R"(printf 'zz\0\nab\0\nmm\0\n' | "$SORT" -)",
       .Out = "ab\r\nmm\r\nzz\r\n"},
      {.Name = "spoken numerals: a last digit after a unit is the next unit down",
       .CommandLine =
           R"(printf '第一百一章\n第一百零五章\n两万五\n两万零六\n一千二\n一千零三\n' | "$SORT" -k 1:natural -)",
       .Out = "一千零三\n一千二\n两万零六\n两万五\n第一百零五章\n第一百一章\n"},
      {.Name = "digits beside numerals are a number of their own",
       .CommandLine = R"(printf '第102章\n第十2章\n' | "$SORT" -u -k 1:natural -)",
       .Out = "第十2章\n第102章\n"},
      {.Name = "thousands separators in num",
       .CommandLine = R"(printf '1,234.50\n99\n1\357\274\214000\n1,23\n' | "$SORT" -k 1:num -)",
       .Out = "1,23\n99\n1，000\n1,234.50\n"},
      {.Name = "a comma separator cuts fields before num reads them",
       .CommandLine = R"(printf '1,234\n99,1\n' | "$SORT" -t , -k 1:num -)",
       .Out = "1,234\n99,1\n"},
      {.Name = "a merge makes do with the descriptors a low limit leaves",
       .CommandLine = R"(seq 3000 | sed 's/$/;x/' > in.txt;
                         cmp <(ulimit -n 10; "$SORT" -S 1 -k 1 -o - in.txt) <("$SORT" -k 1 -o - in.txt) && echo same)",
       .Out = "same\n"},
      {.Name = "the direction after the kind",
       .CommandLine = R"(printf 'a;2\nb;10\n' | "$SORT" -k 2:num:desc -)",
       .Out = "b;10\na;2\n"},
  };
  // No files are laid out: the cases make their own with printf, since they need exact control
  // bytes. Where both checks of a line are to fail they are joined by a semicolon, not &&, so the
  // second runs after the first exits 1, and each adds its own message to the expected text.
  ExpectShellRuns({}, cases);
}

// Reading mark-less UTF-16, keeping a mark, what num and -u -f call equal
// and what a bad key names, each in memory and through runs alike.
TEST(Cli, ReadsKeepsAndComparesAsTheReadmeSays) {
  // Pairs that -f merges (case, full case folding, width, half-width kana
  // with their sound mark) and pairs it keeps apart (a zero-width space,
  // hiragana and katakana, a circled digit).
  const std::string folds =
      R"(printf 'a\na\342\200\213\n\343\201\202\n\343\202\242\n\342\221\240\n1\nStra\303\237e\nSTRASSE\nAbc\n)"
      R"(\357\274\241\357\275\202\357\275\203\n\357\275\261\n\357\275\266\357\276\236\n\343\202\254\n' > in.txt;)";
  // Nine of the thirteen rows remain. From each pair that -f merges, the row that came first in
  // the file is the one kept, so Straße outlives STRASSE and the half-width ｶﾞ outlives ガ.
  const std::string folded = "1\n①\na\na\u200b\nAbc\nStraße\nあ\nア\nｶﾞ\n";
  // The common end of the messages for a bad key, hint included. Standard error is compared whole,
  // so a kind added to the program's list has to be added here too.
  const std::string keyHelp =
      "; use COL[:asc|:desc][:text|:num|:natural|:name|:name1|:date|:dmy|:mdy] with COL counted "
      "from 1\nTry 'lorvane-sort --help' for more information.\n";
  // The marks case makes three runs over four files and expects twelve marks in a row: six of
  // UTF-8, as two files have that mark, then three of each UTF-16 order. In the thousands case
  // 0,123 is read as 0, since a first group of 0 opens no thousands; it equals the rows 0 and
  // 00,001 and, coming first of them, stands for all three, ahead of 123 and 1,234.
  const TShellCase cases[] = {
      {.Name = "mark-less UTF-16LE that starts with Chinese",
       .CommandLine = R"(printf '王五;赵六\n张三;李四\n' | iconv -t UTF-16LE > in.txt;
                         "$SORT" -o out.txt in.txt && "$SORT" -S 1 -o - in.txt >> out.txt &&
                         iconv -f UTF-16LE -t UTF-8 out.txt)",
       .Out = "张三;李四\n王五;赵六\n张三;李四\n王五;赵六\n"},
      {.Name = "mark-less UTF-16BE that starts with Chinese",
       .CommandLine = R"(printf '王五;赵六\n张三;李四\n' | iconv -t UTF-16BE > in.txt; export LC_ALL=zh_CN.UTF-8;
                         { "$SORT" -o - in.txt && "$SORT" -S 1 -o - in.txt; } | iconv -f UTF-16BE -t UTF-8)",
       .Out = "王五;赵六\n张三;李四\n王五;赵六\n张三;李四\n"},
      {.Name = "mark-less UTF-16LE with NULs on both sides (一 and 开 are U+xx00)",
       .CommandLine = R"(printf 'ab;c\n一;开\n' | iconv -t UTF-16LE > in.txt; export LC_ALL=zh_CN.UTF-8;
                         "$SORT" -o - in.txt | iconv -f UTF-16LE -t UTF-8)",
       .Out = "一;开\nab;c\n"},
      {.Name = "stray NULs in UTF-8 stay UTF-8",
       .CommandLine = R"(printf 'zz\0q\nab\nm\0m\n' > in.txt; "$SORT" -o - in.txt)",
       .Out = "ab\r\nm\r\nzz\r\n",
       .Err = "lorvane-sort: in.txt: warning: 2 lines lost the text after a CR or NUL byte inside a field\n"},
      {.Name = "a file of a mark alone, or of a mark and blank lines, keeps its mark",
       .CommandLine = R"(for mark in '\357\273\277' '\357\273\277\n\n' '\377\376\n\0' '\376\377'; do
                           printf "$mark" > in.txt; "$SORT" -o out.txt in.txt && cat out.txt &&
                           "$SORT" -S 1 -o - in.txt && "$SORT" --header -o - in.txt; done)",
       .Out = "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
              "\xFF\xFE\xFF\xFE\xFF\xFE\xFE\xFF\xFE\xFF\xFE\xFF"},
      {.Name = "a first group that starts with 0 is no thousands group",
       .CommandLine = R"(printf '123\n0,123\n0\n00,001\n1,234\n' > in.txt;
                         "$SORT" -u -k 1:num -o - in.txt && "$SORT" -u -k 1:num -S 1 -o - in.txt)",
       .Out = "0,123\n123\n1,234\n0,123\n123\n1,234\n"},
      {.Name = "-u -f removes only what differs by case and width",
       .CommandLine = folds + R"("$SORT" -u -f -o - in.txt && "$SORT" -u -f -S 1 -o - in.txt)",
       .Out = folded + folded},
      {.Name = "-u -f removes the same rows under zh_CN",
       .CommandLine = folds + R"(export LC_ALL=zh_CN.UTF-8; "$SORT" -u -f -o out.txt in.txt && cat out.txt &&
                                 "$SORT" -c -u -f out.txt && "$SORT" -c -u -f -S 1 out.txt)",
       .Out = folded},
      {.Name = "-c -u -f calls a fold of the row before a repeat, in memory and through runs",
       .CommandLine = R"(printf 'Stra\303\237e\nSTRASSE\n' > in.txt;
                         "$SORT" -c -u -f in.txt; "$SORT" -c -u -f -S 1 in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: in.txt:2: disorder: STRASSE\nlorvane-sort: in.txt:2: disorder: STRASSE\n"},
      {.Name = "-u -f: numbers, natural's numbers and dates stay equal by value",
       .CommandLine =
           R"(printf '第十章;1.0;2024-03-05\n第10章;１;2024年3月5日\n第\357\274\221\357\274\220章;1;x\n' > in.txt;
                         export LC_ALL=zh_CN.UTF-8; "$SORT" -u -f -k 1:natural -o - in.txt &&
                         "$SORT" -u -f -k 2:num -S 1 -o - in.txt && "$SORT" -u -f -k 3:date -o - in.txt)",
       .Out = "第十章;1.0;2024-03-05\n第十章;1.0;2024-03-05\n第１０章;1;x\n第十章;1.0;2024-03-05\n"},
      {.Name = "two kinds in a key",
       .CommandLine = R"(: > in.txt; "$SORT" -k 1:num:text in.txt)",
       .Exit = 2,
       .Err = "lorvane-sort: bad key '1:num:text': two kinds, 'num' and 'text'" + keyHelp},
      {.Name = "two directions in a key",
       .CommandLine = R"(: > in.txt; "$SORT" -k 1:asc:desc in.txt)",
       .Exit = 2,
       .Err = "lorvane-sort: bad key '1:asc:desc': two directions, 'asc' and 'desc'" + keyHelp},
  };
  ExpectShellRuns({}, cases);
}

TEST(Cli, RemovedRowsAreCountedForTimingsAndProgress) {
  TTempDir dir;
  // Of three rows a one stays, so two are counted as removed; b has no repeat.
  WriteFile(dir.File("in.txt"), "a\nb\na\na\n");

  // Two runs, because --progress and --timings word the same count differently; the rows written
  // must be the same under both.
  const TRun progress = RunCli(dir, {"-u", "--progress", "-o", "-", "in.txt"});
  const TRun timings = RunCli(dir, {"-u", "--timings", "-o", "-", "in.txt"});

  EXPECT_EQ(progress.Out, "a\nb\n");
  // Searched for, not compared whole, as the lines of the phases stand around it.
  EXPECT_NE(progress.Err.find("lorvane-sort: in.txt: 2 repeated rows removed\n"), std::string::npos) << progress.Err;
  EXPECT_EQ(timings.Out, "a\nb\n");
  EXPECT_NE(timings.Err.find("repeated rows removed        2\n"), std::string::npos) << timings.Err;
}

// Names of collations, as BCP 47 tags and as ICU names: those ICU has sort
// in their own order; an unknown language or collation type is a usage
// error that names it, never the root order in disguise.
TEST(Cli, CollationNames) {
  // Strokes: 丁 2, 王 4, 田 5, 李 7, 明 8, 赵 9; pinyin: ding, li, ming,
  // tian, wang, zhao; radicals: 一 1, 日 72, 木 75, 玉 96, 田 102, 走 156;
  // zhuyin: ㄇ before ㄉ ㄊ ㄌ ㄓ ㄨ.
  const std::string names = "赵\n李\n明\n田\n王\n丁\n";
  // The names are in order of the stroke counts listed above, 2, 4, 5, 7, 8, 9.
  const std::string byStrokes = "丁\n王\n田\n李\n明\n赵\n";
  const std::string byPinyin = "丁\n李\n明\n田\n王\n赵\n";
  // The phone book reads ü as ue; Swedish puts ä after z.
  const std::string german = "Mulde\nMüller\nMuffe\n";
  // The root order treats ä as a variant of a and gives apa, äta, zebra, so this text separates
  // Swedish from the root order, and English is shown to keep the latter.
  const std::string swedish = "äta\nzebra\napa\n";
  const struct {
    std::string Name;
    std::string Collation;
    // The rows A and a serve the strength settings: at level 1 they are equal and stay as they
    // are, while the usual root order would put a first. 文 and 王 have four strokes each, so they
    // show how the order breaks a tie in the count.
    std::string File;
    int Exit;
    // For the name of 100000 letters the expected start runs on past the cut, 64 letters, the
    // dots, the quote and the line feed, which proves that the rest of the name is not printed.
    std::string Expected;  // the output when accepted, the message's start when refused
  } cases[] = {
      {"a BCP 47 tag for stroke order", "zh-u-co-stroke", names, 0, byStrokes},
      {"an ICU name for stroke order", "zh@collation=stroke", names, 0, byStrokes},
      {"pinyin named outright", "zh-u-co-pinyin", names, 0, byPinyin},
      {"Chinese is pinyin by default", "zh", names, 0, byPinyin},
      {"a region and a script", "zh-Hans-CN", names, 0, byPinyin},
      {"an ICU name with a region", "zh_CN", names, 0, byPinyin},
      {"a language ICU maps to another", "yue", names, 0, byStrokes},
      {"radical order", "zh-u-co-unihan", names, 0, "丁\n明\n李\n王\n田\n赵\n"},
      {"zhuyin order", "zh-u-co-zhuyin", names, 0, "明\n丁\n田\n李\n赵\n王\n"},
      {"German standard", "de", german, 0, "Muffe\nMulde\nMüller\n"},
      {"German phone book as a tag", "de-u-co-phonebk", german, 0, "Müller\nMuffe\nMulde\n"},
      {"German phone book as an ICU name", "de@collation=phonebook", german, 0, "Müller\nMuffe\nMulde\n"},
      {"Swedish", "sv", swedish, 0, "apa\nzebra\näta\n"},
      {"English keeps the root order", "en-US", swedish, 0, "apa\näta\nzebra\n"},
      {"the root order", "root", swedish, 0, "apa\näta\nzebra\n"},
      {"the root order keeps its settings", "root-u-ks-level1", "A\na\n", 0, "A\na\n"},
      {"as the undetermined language does", "und-u-ks-level1", "A\na\n", 0, "A\na\n"},
      {"an unknown language", "xx", names, 2, "unknown language 'xx' in collation 'xx'"},
      {"an unknown language with a known type", "qaa-u-co-stroke", names, 2, "unknown language 'qaa'"},
      {"an unknown type", "zh-u-co-bogus", names, 2,
       "unknown collation type 'bogus' for language 'zh' in collation 'zh-u-co-bogus'"},
      {"an unknown type in an ICU name", "zh@collation=nonsense", names, 2, "unknown collation type 'nonsense'"},
      {"a type the language does not have", "en-u-co-phonebk", german, 2, "unknown collation type 'phonebk'"},
      {"no type at all", "en-u-co", german, 2, "no collation type after 'co' in collation 'en-u-co'"},
      {"an unknown strength in a tag", "en-u-ks-bogus", german, 2,
       "unknown value 'bogus' for 'ks' in collation 'en-u-ks-bogus'"},
      {"an unknown strength in an ICU name", "en@colStrength=bogus", german, 2,
       "unknown value 'bogus' for 'colStrength' in collation 'en@colStrength=bogus'"},
      {"an ICU name ending in @", "sv@collation=standard@", swedish, 2,
       "malformed collation name 'sv@collation=standard@'"},
      {"a space in a type", "zh@collation=stroke x", names, 2, "malformed collation name 'zh@collation=stroke x'"},
      {"two types", "zh@collation=stroke@collation=pinyin", names, 2, "malformed collation name"},
      {"a long name is cut", std::string(100000, 'x'), names, 2,
       "malformed collation name '" + std::string(64, 'x') + "…'\n"},
      {"stroke order is Chinese", "de-u-co-stroke", names, 2, "unknown collation type 'stroke' for language 'de'"},
      {"the national stroke order", "zh-u-co-gbstroke", names, 0, byStrokes},
      {"the national stroke order counts as the standard does", "zh-u-co-gbstroke", "文\n王\n", 0, "王\n文\n"},
      {"the national stroke order as an ICU name", "zh_CN@collation=gbstroke", "文\n王\n", 0, "王\n文\n"},
      {"the national stroke order is Chinese", "en-u-co-gbstroke", names, 2,
       "the collation type 'gbstroke' is for language 'zh' only, in collation 'en-u-co-gbstroke'"},
      {"the national stroke order takes no settings", "zh-u-co-gbstroke-ks-level2", names, 2,
       "the collation type 'gbstroke' takes no other settings"},
      {"not a tag", "zh-", names, 2, "malformed collation name 'zh-'"},
      {"empty", "", names, 2, "the collation name is empty"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), c.File);

    // The name is joined with =, so an empty one still arrives as a value and is refused as empty,
    // not as missing. The locale keeps the root order, so a Chinese, German or Swedish order in
    // the result must come from the option.
    const TRun run = RunCli(dir, {"--collation=" + c.Collation, "-o", "-", "in.txt"}, "C.UTF-8");

    EXPECT_EQ(run.Exit, c.Exit) << c.Name << ": " << run.Err;
    if (c.Exit == 0) {
      EXPECT_EQ(run.Out, c.Expected) << c.Name;
    } else {
      EXPECT_TRUE(run.Err.starts_with("lorvane-sort: " + c.Expected)) << c.Name << ": " << run.Err;
      // A refused collation must not fall back to another order and write rows all the same.
      EXPECT_EQ(run.Out, "") << c.Name;
    }
  }
}

// The named collation holds whatever the locale and the file's encoding.
TEST(Cli, ACollationHoldsInEveryLocaleAndEncoding) {
  const TOutputCase cases[] = {
      {.Name = "over a pinyin locale",
       .Arguments = {"--collation", "zh-u-co-stroke", "-o", "-", "names.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "丁\n王\n田\n李\n赵\n"},
      {.Name = "in GB18030",
       .Arguments = {"--collation=zh-u-co-stroke", "-e", "GB18030", "-o", "-", "names-gb.txt"},
       .Locale = "zh_CN.UTF-8",
       .Expected = "\xB6\xA1\n\xCD\xF5\n\xCC\xEF\n\xC0\xEE\n\xD5\xD4\n"},
  };
  // In the Chinese locale the default would be pinyin, with 李 second; in the expected stroke order
  // 王 is second, which shows that the option wins over the locale.
  ExpectOutputs(
      {{"names.txt", "赵\n李\n田\n王\n丁\n"}, {"names-gb.txt", "\xD5\xD4\n\xC0\xEE\n\xCC\xEF\n\xCD\xF5\n\xB6\xA1\n"}},
      cases);
}

TEST(Cli, ReadsStandardInputPipesAndFifosToTheirEnd) {
  // The 300001 rows of one case are more than a pipe holds, so they arrive in many reads, and uniq
  // -c counts that none is lost. Files under /proc report size 0 though they have content, so the
  // reading has to go on to the end and not trust the size. The writers of the FIFOs run in the
  // background because opening a FIFO waits for the other end.
  const TShellCase cases[] = {
      {.Name = "a pipe into -", .CommandLine = R"(printf 'b;2\na;1\n' | "$SORT" -)", .Out = "a;1\nb;2\n"},
      {.Name = "a redirected file", .CommandLine = R"("$SORT" -k 2:desc - < in.txt)", .Out = "b;3\nc;2\na;1\n"},
      {.Name = "- with -o", .CommandLine = R"(printf 'y\nx\n' | "$SORT" -o out.txt - && cat out.txt)", .Out = "x\ny\n"},
      {.Name = "- with -o -", .CommandLine = R"(printf 'y\nx\n' | "$SORT" -o - -)", .Out = "x\ny\n"},
      {.Name = "- after --", .CommandLine = R"(printf 'y\nx\n' | "$SORT" -- -)", .Out = "x\ny\n"},
      {.Name = "an empty pipe", .CommandLine = R"(printf '' | "$SORT" -)", .Out = ""},
      {.Name = "a pipe of many reads",
       .CommandLine = R"({ yes b | head -n 300000; echo a; } | "$SORT" - | uniq -c)",
       .Out = "      1 a\n 300000 b\n"},
      {.Name = "process substitution", .CommandLine = R"("$SORT" -o - <(printf 'y\r\nx\r\n'))", .Out = "x\r\ny\r\n"},
      {.Name = "a FIFO", .CommandLine = R"(mkfifo f && { printf 'y\nx\n' > f & } && "$SORT" -o - f)", .Out = "x\ny\n"},
      {.Name = "a FIFO to the default save name",
       .CommandLine = R"(mkfifo f && { printf 'y\nx\n' > f & } && "$SORT" f && cat f_sort.txt)",
       .Out = "x\ny\n"},
      {.Name = "a header and a number key in a pipeline",
       .CommandLine = R"(printf 'n\n10\n9\n' | "$SORT" --header -k 1:num -)",
       .Out = "n\n9\n10\n"},
      {.Name = "a /proc file of size 0",
       .CommandLine = R"("$SORT" -t none -o - /proc/self/status | grep '^Name:')",
       .Out = "Name:\tlorvane-sort\n"},
  };
  ExpectShellRuns({{"in.txt", "c;2\na;1\nb;3\n"}}, cases);
}

// A device or a FIFO has no contents to keep and cannot be replaced: it is
// written into as standard output is, with no temporary file beside it.
TEST(Cli, ADeviceOrFifoAsOutputIsWrittenInto) {
  // Where the reader is a background cat, the line waits for it before the copy is read or the
  // test ends, as the sorter can finish before cat has written the last rows. Those rows can reach
  // cat only through the FIFO. /dev/full refuses each write as a full disk would, which gives the
  // error its text.
  const TShellCase cases[] = {
      {.Name = "/dev/null", .CommandLine = R"("$SORT" -o /dev/null in.txt)", .Folder = "in.txt"},
      {.Name = "/dev/null through runs", .CommandLine = R"("$SORT" -S 1 -o /dev/null in.txt)", .Folder = "in.txt"},
      {.Name = "a link to /dev/null",
       .CommandLine = R"(ln -s /dev/null null && "$SORT" -o null in.txt)",
       .Folder = "in.txt null"},
      {.Name = "a FIFO read by cat",
       .CommandLine = R"(mkfifo f && { cat f > got.txt & } && "$SORT" -o f in.txt && wait && cat got.txt)",
       .Out = "a;1\nb;3\nc;2\n",
       .Folder = "f got.txt in.txt"},
      {.Name = "a FIFO through runs",
       .CommandLine = R"(mkfifo f && { cat f > got.txt & } && "$SORT" -S 1 -o f in.txt && wait && cat got.txt)",
       .Out = "a;1\nb;3\nc;2\n",
       .Folder = "f got.txt in.txt"},
      {.Name = "a FIFO as the default save name",
       .CommandLine = R"(mkfifo in_sort.txt && { cat in_sort.txt & } && "$SORT" in.txt && wait)",
       .Out = "a;1\nb;3\nc;2\n",
       .Folder = "in.txt in_sort.txt"},
      {.Name = "a full device",
       .CommandLine = R"("$SORT" -o /dev/full in.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: /dev/full: No space left on device\n",
       .Folder = "in.txt"},
  };
  ExpectShellRuns({{"in.txt", "c;2\na;1\nb;3\n"}}, cases);
}

// The loader's rules drop the text after a CR or NUL byte inside a field,
// and the rows after the first of a file of CR line ends: said once, in
// memory and through runs, without changing the exit status.
TEST(Cli, TextDroppedAfterACrOrNulIsWarnedAbout) {
  using namespace std::string_literals;
  // Shared by the in-memory case and the case through runs: the warning is one line with the
  // total, not one line for each row or run.
  const std::string twoLines =
      "lorvane-sort: in.txt: warning: 2 lines lost the text after a CR or NUL byte inside a field\n";
  // In in.txt the first two lines lose the text after b and after a, and the third nothing, hence
  // two. In quoted.csv only the NUL costs text: the CR stands right before the closing quote with
  // nothing behind it, and is kept. A file with CR ends alone is one line to the loader, so b and
  // a are lost as the rest of the row c.
  const TShellCase cases[] = {
      {.Name = "in memory",
       .CommandLine = R"("$SORT" -t ';' -o - in.txt)",
       .Out = "w;ok\r\nx;b\r\ny;a\r\n",
       .Err = twoLines},
      {.Name = "through runs",
       .CommandLine = R"("$SORT" -S 1 -t ';' -o - in.txt)",
       .Out = "w;ok\r\nx;b\r\ny;a\r\n",
       .Err = twoLines},
      {.Name = "quoted fields",
       .CommandLine = R"("$SORT" -t ';' -o - quoted.csv)",
       .Out = "\"q\";1\n\"s\r\";2\n",
       .Err = "lorvane-sort: quoted.csv: warning: 1 line lost the text after a CR or NUL byte inside a field\n"},
      {.Name = "CR line ends",
       .CommandLine = R"("$SORT" -o - cr.txt)",
       .Out = "c\r\n",
       .Err = "lorvane-sort: cr.txt: warning: 1 line lost the text after a CR or NUL byte inside a field\n"},
      {.Name = "nothing lost", .CommandLine = R"("$SORT" -t ';' -o - crlf.txt)", .Out = "a;1\r\nb;2\r\n"},
  };
  // The s suffix makes std::string literals that keep their full length; as plain C strings they
  // would end at the first NUL.
  ExpectShellRuns({{"in.txt", "x;b\0c\ny;a\rz\r\nw;ok\r\n"s},
                   {"quoted.csv", "\"q\0r\";1\n\"s\r\";2\r\n"s},
                   {"cr.txt", "c\rb\ra\r"},
                   {"crlf.txt", "b;2\r\na;1\r\n"}},
                  cases);
}

// A byte beyond ASCII is a character of its own only in a single-byte
// encoding; in UTF-8 it would never match (or split characters).
TEST(Cli, ASeparatorThatIsNoCharacterOfTheFileIsRefused) {
  // The byte 0xA7 stands in utf8.txt as the second half of a two-byte character, so splitting at
  // it would cut that character apart. In ISO-8859-1 the same byte is a whole character, and the
  // last case accepts it.
  const std::string refusal =
      "lorvane-sort: utf8.txt: the separator byte 0xA7 is not a character of UTF-8: use an ASCII character as the "
      "separator in a UTF-8 file\n";
  const TShellCase cases[] = {
      {.Name = "in memory",
       .CommandLine = R"("$SORT" -t $'\xa7' -k 2 utf8.txt)",
       .Exit = 1,
       .Err = refusal,
       .Folder = "latin1.txt utf8.txt"},
      {.Name = "through runs",
       .CommandLine = R"("$SORT" -S 1 -t $'\xa7' -k 2 utf8.txt)",
       .Exit = 1,
       .Err = refusal,
       .Folder = "latin1.txt utf8.txt"},
      {.Name = "a single-byte file",
       .CommandLine = R"("$SORT" -e ISO-8859-1 -t $'\xa7' -k 2 -o - latin1.txt)",
       .Out = "b\xa7"
              "1\na\xa7"
              "2\n"},
  };
  // The digits after \xa7 stand in literals of their own, as a hexadecimal escape would otherwise
  // take them in.
  ExpectShellRuns({{"utf8.txt", "b,\xc2\xa7\na,\xc3\xa9\n"},
                   {"latin1.txt",
                    "a\xa7"
                    "2\nb\xa7"
                    "1\n"}},
                  cases);
}

TEST(Cli, InputsThatCannotBeReadExitOne) {
  // Each input fails at a different point: a folder can be opened but not read, <&- leaves
  // descriptor 0 closed, and /dev/zero would never come to an end, so it has to be refused for
  // what it is before it is read.
  const TShellCase cases[] = {
      {.Name = "a folder as standard input",
       .CommandLine = R"("$SORT" - < .)",
       .Exit = 1,
       .Err = "lorvane-sort: standard input: Is a directory\n",
       .Folder = ""},
      {.Name = "a closed standard input",
       .CommandLine = R"("$SORT" - <&-)",
       .Exit = 1,
       .Err = "lorvane-sort: standard input: Bad file descriptor\n",
       .Folder = ""},
      {.Name = "a device",
       .CommandLine = R"("$SORT" -o - /dev/zero)",
       .Exit = 1,
       .Err = "lorvane-sort: /dev/zero: not a regular file\n",
       .Folder = ""},
  };
  ExpectShellRuns({}, cases);
}

// The file being written has no name until it is complete, so even SIGKILL,
// which nothing can clean up after, leaves no temporary file.
TEST(Cli, ASignalDuringASaveRemovesTheTemporaryFileAndKeepsTheTarget) {
  // The first four could be caught by a handler that cleans up; SIGKILL cannot, so its case holds
  // only if there is nothing to clean up.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL}) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), People);
    WriteFile(dir.File("out.txt"), "old\n");

    const int status = RunCliSignalledWhileSaving(dir, {"-o", "out.txt", "in.txt"}, signal);

    // The status is -1 when tracing is forbidden, for example in a container, and then no signal
    // was sent at a known moment, so there is nothing to judge.
    if (status == -1) GTEST_SKIP() << "this process may not trace its children";
    // The process must die of the signal itself and not exit with a code of its own, so that a
    // calling shell sees the interruption.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
    EXPECT_EQ(ListFolder(dir.Path()), "in.txt out.txt") << strsignal(signal);
    // At the moment of the signal the new rows were being flushed, but the named file must still
    // be the old one, complete.
    EXPECT_EQ(ReadFile(dir.File("out.txt")), "old\n") << strsignal(signal);
  }
}

// ulimit -f below the output's size: the write fails like a full disk
// instead of the process being killed by SIGXFSZ with its temporary file
// left behind, and the old output stays as it was.
TEST(Cli, AFileSizeLimitFailsTheWriteAndKeepsTheTarget) {
  std::string rows;
  // From 3000 down to 1, so the file is out of order. It has 19893 bytes (9 rows of 4, 90 of 5,
  // 900 of 6 and 2001 of 7), well over the limit of 4 blocks of 1024 bytes that ulimit -f 4 sets
  // in bash.
  for (int row = 3000; row > 0; --row) rows += std::to_string(row) + ";x\n";
  // s=$? saves the sorter's status before cat replaces it, and the line exits with it. The limit
  // holds for the shell and all it starts, but cat passes, since the old output is small.
  const TShellCase cases[] = {
      {.Name = "a named output",
       .CommandLine = R"(ulimit -f 4; "$SORT" -o out.txt big.txt; s=$?; cat out.txt; exit $s)",
       .Exit = 1,
       .Out = "old\n",
       .Err = "lorvane-sort: out.txt: File too large\n",
       .Folder = "big.txt out.txt"},
      {.Name = "a named output through runs",
       .CommandLine = R"(ulimit -f 4; "$SORT" -S 12K -T . -o out.txt big.txt; s=$?; cat out.txt; exit $s)",
       .Exit = 1,
       .Out = "old\n",
       .Err = "lorvane-sort: out.txt: File too large\n",
       .Folder = "big.txt out.txt"},
      {.Name = "standard output into a file",
       .CommandLine = R"(ulimit -f 4; "$SORT" -o - big.txt > redirected.txt)",
       .Exit = 1,
       .Err = "lorvane-sort: standard output: File too large\n"},
  };
  // out.txt exists beforehand with its old content, so the cases can show that a failed write
  // leaves it alone.
  ExpectShellRuns({{"big.txt", rows}, {"out.txt", "old\n"}}, cases);
}

TEST(Cli, AFullStandardOutputIsAnError) {
  // Needed before the runs: the child opens its standard output with O_CREAT, so a missing
  // /dev/full could be created as an ordinary file, and writes to it would succeed.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const struct {
    std::string Name;
    std::vector<std::string> Arguments;
  } cases[] = {
      {.Name = "sorted rows", .Arguments = {"-o", "-", "in.txt"}},
      {.Name = "--help", .Arguments = {"--help"}},
      {.Name = "-h", .Arguments = {"-h"}},
      {.Name = "--version", .Arguments = {"--version"}},
  };
  // The help and version texts are included because their write fails as well, and they must
  // report it instead of exiting 0.
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), People);

    const TRun run = RunCli(dir, c.Arguments, "C.UTF-8", "/dev/full");

    EXPECT_EQ(run.Exit, 1) << c.Name;
    EXPECT_EQ(run.Err, "lorvane-sort: standard output: No space left on device\n") << c.Name;
  }
}

TEST(Cli, ProgressGoesToStandardErrorALinePerPhaseAndChangesNoByte) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), People);
  // The reference run, with the same keys and no --progress; its rows and its empty standard error
  // are compared at the end.
  const TRun quiet = RunCli(dir, {"-k", "2", "-k", "3:desc", "-o", "-", "in.txt"});

  const struct {
    std::string Name;
    std::vector<std::string> Arguments;
    // All of standard error: one line for each phase in the order they start, and a ranking and a
    // sorting line for each key. The save that fails has no "writing" line, as the missing folder
    // is found before that phase is announced.
    std::string Progress;
  } cases[] = {
      {.Name = "a sort by two keys",
       .Arguments = {"--progress", "-k", "2", "-k", "3:desc", "-o", "-", "in.txt"},
       .Progress = "reading\nsplitting\nranking column 2\nsorting by column 2\nranking column 3\nsorting by column 3\n"
                   "writing\n"},
      {.Name = "a save that fails",
       .Arguments = {"--progress", "-o", "nowhere/out.txt", "in.txt"},
       .Progress = "reading\nsplitting\nranking column 1\nsorting by column 1\n"
                   "lorvane-sort: nowhere/out.txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCli(dir, c.Arguments);
    EXPECT_EQ(run.Err, c.Progress) << c.Name;
  }
  // Repeats the first case, which must keep the keys of the reference run for the comparison of
  // the rows to mean anything.
  const TRun shown = RunCli(dir, cases[0].Arguments);
  EXPECT_EQ(shown.Exit, 0);
  EXPECT_EQ(shown.Out, quiet.Out);
  EXPECT_EQ(quiet.Err, "");
}

TEST(Cli, OnATerminalProgressRedrawsOneLine) {
  char* text = nullptr;
  std::size_t size = 0;
  // The stream writes into memory that it allocates itself; text and size hold the result only
  // once the stream is flushed or closed, and the caller frees the text.
  std::FILE* stream = ::open_memstream(&text, &size);
  // True makes the printer behave as on a terminal, which a child with its output in a file could
  // not show.
  TProgressPrinter printer(stream, true);
  printer.Show({TPhase::Reading, -1, 0});
  printer.Show({TPhase::Reading, -1, 100});
  // The column counts from 0, so 1 is shown as "column 2", and -1 means that the phase has no
  // column. In the last place, -1 leaves out the percentage.
  printer.Show({TPhase::Sorting, 1, 7});
  printer.Show({TPhase::Writing, -1, -1});
  printer.Finish();
  // The second call must add nothing: the expected text ends with a single line feed.
  printer.Finish();
  std::fclose(stream);
  // Copied after fclose has settled the text and its size, and before free takes the buffer away.
  const std::string shown(text, size);
  std::free(text);

  // \r goes back to the start of the line, and \033[K clears what is left of the longer text
  // before, so "writing" does not keep the tail of "sorting by column 2". The percentage is padded
  // to three places, which keeps the line from shifting.
  EXPECT_EQ(shown, "\rreading   0%\033[K\rreading 100%\033[K\rsorting by column 2   7%\033[K\rwriting\033[K\n");
}

// The words the completion offers for an option's value (--words-of) are
// ones the command line takes, and every option that has words offers them.
TEST(Cli, EveryWordOfferedForAValueIsTaken) {
  TTempDir dir;
  int offering = 0;
  for (const TOption& option : CommandLineOptions()) {
    // An option without a list of words has nothing to offer and is not counted.
    if (option.Words == nullptr) continue;
    const std::string name = std::string("--") + option.Long;
    const TRun words = RunCli(dir, {"--words-of=" + name});
    ASSERT_EQ(words.Exit, 0) << name << ": " << words.Err;
    std::string expected;
    for (const std::string& word : option.Words()) {
      expected += word + "\n";
      // A word for -k qualifies a column and is no key by itself, so num is tried as "1:num".
      const std::string value = option.Short == 'k' ? "1:" + word : word;
      // Parsed in this process, without a program name in front; in.txt need not exist, since only
      // the reading of the arguments is tested.
      const TParsedCommandLine parsed = ParseCommandLine({name, value, "in.txt"});
      EXPECT_TRUE(parsed.Ok) << name << " " << value << ": " << parsed.Error;
      // Encodings are looked up as well, so that each name offered is one the program can use. The
      // word auto asks for detection and names no encoding.
      if (option.Short == 'e' && word != "auto") {
        EXPECT_TRUE(IsKnownEncoding(word)) << word;
      }
    }
    EXPECT_EQ(words.Out, expected) << name;
    ++offering;
  }
  // Keeps the loop from passing without having checked anything; the number has to follow when an
  // option gains or loses its words.
  EXPECT_EQ(offering, 5);
  // An option that has no words to offer is refused as a usage error, not answered with an empty
  // list.
  EXPECT_EQ(RunCli(dir, {"--words-of=-o"}).Exit, 2);
}

// Every kind of the kinds' table is read from its word, in either place
// after the column, and the help of -k and the error for an unknown word
// name it: a kind added to the table reaches them all.
TEST(Cli, EveryKeyKindIsReadAndNamedFromItsRow) {
  TTempDir dir;
  // The help with its line breaks and indents as single spaces.
  std::string help;
  for (const char c : RunCli(dir, {"--help"}).Out) {
    const char blank = c == '\n' ? ' ' : c;
    // A blank is added only when the text so far does not end in one, so a line break and the
    // indent after it become one blank. A phrase that the help wraps over two lines can then be
    // found as if it stood on one.
    if (blank != ' ' || help.empty() || help.back() != ' ') help += blank;
  }
  // The refusal of a word that is no kind lists the ones that are, so this one text is searched
  // for every row of the table.
  const std::string unknown = ParseKey("2:bogus").Error;
  for (const TKeyKindRow& row : KeyKindRows()) {
    const std::string word = row.Word;
    for (const std::string& text : {"3:desc:" + word, "3:" + word + ":desc"}) {
      const TParsedKey parsed = ParseKey(text);
      // Stops the test when there is no key, because the lines after it read the key's fields.
      ASSERT_TRUE(parsed.Key) << text << ": " << parsed.Error;
      // Columns are counted from 1 in the text and from 0 in the key, so "3" gives 2.
      EXPECT_EQ(parsed.Key->Column, 2) << text;
      EXPECT_FALSE(parsed.Key->Ascending) << text;
      EXPECT_EQ(parsed.Key->Kind, row.Kind) << text;
    }
    // The blank before and the bracket after make the match a whole word: " name (" is not found
    // in the entry for name1.
    EXPECT_NE(help.find(" " + word + " ("), std::string::npos) << word;
    EXPECT_NE(unknown.find(", " + word), std::string::npos) << word;
  }
}

// The help's lines fit the terminal's columns, a wide character taking two.
TEST(Cli, HelpLinesFitTheirColumns) {
  const struct {
    std::string Text;
    // The widest line allowed, in terminal columns and not in bytes or characters. 汉 ab takes 2 +
    // 1 + 2 = 5 and just fits 5, though it has 6 bytes; 汉字 ab takes 7 and breaks at 6, though it
    // has 5 characters.
    std::size_t Columns;
    std::string Lines;
  } cases[] = {
      {"aa bb cc", 5, "aa bb\ncc\n"},
      {"汉 ab", 5, "汉 ab\n"},
      {"汉字 ab", 6, "汉字\nab\n"},
      {"１２ ab", 6, "１２\nab\n"},
      {"longword x", 3, "longword\nx\n"},
      {"a  b", 5, "a b\n"},
      {"", 5, ""},
  };
  // A word wider than the line is left whole on a line of its own, several blanks between words
  // become one, and an empty text gives no line at all, not an empty one.
  for (const auto& c : cases) EXPECT_EQ(WrapHelp(c.Text, c.Columns), c.Lines) << c.Text;
}

TEST(Cli, HelpAndVersion) {
  TTempDir dir;
  const TRun help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.Exit, 0);
  // Only the start is fixed, so that the help can grow without a change here.
  EXPECT_TRUE(help.Out.starts_with("Usage: lorvane-sort [-t SEP] ")) << help.Out;
  // The short option must print the same text as the long one, byte for byte.
  EXPECT_EQ(RunCli(dir, {"-h"}).Out, help.Out);

  const TRun version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.Exit, 0);
  // The number after the name is left open, so a new version does not break the test.
  EXPECT_TRUE(version.Out.starts_with("lorvane-sort ")) << version.Out;
}

}  // namespace
}  // namespace lorvane
