// lorvane-sort on files larger than its memory budget: sorted in pieces
// through temporary runs and merged, it must write exactly what the
// in-memory sort writes, and leave no temporary file behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"
#include "cli/Environment.h"

namespace lorvane {
namespace {

using namespace std::string_literals;
using test::FileExists;
using test::ListFolder;
using test::ReadFile;
using test::RunCli;
using test::RunShell;
using test::StartCli;
using test::TRun;
using test::TScratchMount;
using test::TTempDir;
using test::UnderAddressSanitizer;
using test::WriteFile;

// `count` rows of three fields whose first two repeat, so that rows equal on
// both keys lie in different runs; every row is told apart by its third.
std::string RepeatingRows(int count, const std::string& lineBreak) {
  std::string rows;
  const char* const names[] = {"b", "A", "a", "张", "é", ""};
  for (int row = 0; row < count; ++row) {
    rows += std::string(names[row % 6]) + ";" + std::to_string(row % 7) + ";row " + std::to_string(row) + lineBreak;
  }
  return rows;
}

// `count` rows whose second field is a number (signs, fractions, leading
// zeros, none at all) and whose third has digits inside text, both with
// ties across runs.
std::string NumberRows(int count) {
  std::string rows;
  const char* const numbers[] = {"10", "-2.5", "007", "", "x", "3e2", "+4", "-0", "2.50", "9"};
  const char* const names[] = {"file9", "file10", "File2", "第2章", "第10章", "v1.10", "v1.9"};
  for (int row = 0; row < count; ++row) {
    rows += "r" + std::to_string(row) + ";" + numbers[row % 10] + ";" + names[row % 7] + "\n";
  }
  return rows;
}

// `count` rows whose second field is a date in one of its forms (some
// equal to others, some no date at all) and whose third repeats a name in
// three cases and widths, so that rows equal on every key lie in
// different runs.
std::string DateRows(int count) {
  std::string rows;
  const char* const dates[] = {
      "2024-03-05",       "2024/3/5", "2024年3月5日",         "2024/10/1",        "2024-02-30", "x",
      "2023-12-31 23:59", "2024年",   "２０２４－０１－０１", "2024-01-01T00:00", "5.3.2024",   "3/5/2024",
      "31/12/2023 8:00"};
  const char* const names[] = {"Abc", "abc", "ａｂｃ", "abd"};
  for (int row = 0; row < count; ++row) {
    rows += "r" + std::to_string(row % 13) + ";" + dates[row % std::size(dates)] + ";" + names[row % 4] + "\n";
  }
  return rows;
}

// `count` rows in order by their first field, blank lines between some,
// then `tail` (rows that may break the order, late in the file).
std::string OrderedRows(int count, const std::string& tail) {
  std::string rows;
  for (int row = 0; row < count; ++row) {
    char name[16];
    std::snprintf(name, sizeof name, "r%05d", row);
    rows += std::string(name) + ";" + std::to_string(row % 5) + (row % 17 == 0 ? "\n\n" : "\n");
  }
  return rows + tail;
}

// `count` rows whose first field is one of thousands of texts, most of them
// ASCII alone (case, punctuation, a control character and digits make
// first-level ties), some not, so that the in-memory sort ranks them by
// two kinds of keys where the runs carry the collator's own.
std::string ManyDistinctRows(int count) {
  const char* const pieces[] = {"a", "A", "b", "-", " ", "\x01", "ch", "Z", "0", "10", "\xC3\xA9", "\xE5\xBC\xA0"};
  constexpr int pieceCount = static_cast<int>(std::size(pieces));
  std::string rows;
  for (int row = 0; row < count; ++row) {
    std::string key;
    for (int rest = row * 7919 % count + 1; rest > 0; rest /= pieceCount) key += pieces[rest % pieceCount];
    rows += key + "\t" + std::to_string(row % 3) + "\n";
  }
  return rows;
}

// `count` rows whose first field is a Chinese name (some with polyphonic or
// compound surnames, some alike but for the surname's reading), a surname
// alone or no name at all, and whose second is the row's number modulo 7.
std::string NameRows(int count) {
  const char* const names[] = {"曾国藩", "增国藩",     "欧阳修",   "欧文",  "区寄",   "高富",     "高大富", "单雄信",
                               "尉迟恭", "万俟卨",     "李",       "Smith", "",       "王五",     "文天祥", "長孫無忌",
                               "陈安",   "谌达",       "长沙",     "常沙",  "歐陽修", "單田芳",   " 曾力",  "曾力",
                               "张三",   "张\uFFFE三", "\uF972明", "沈明",  "厦门",   "行业乐器", "长风"};
  std::string rows;
  for (int row = 0; row < count; ++row) {
    rows += std::string(names[row * 7 % std::size(names)]) + ";" + std::to_string(row % 7) + "\n";
  }
  return rows;
}

// `count` rows of 600 short fields, alike in five groups but for four
// columns: the sixth and seventh hold the same number and date in different
// forms, the 551st tells odd rows from even ones, and the 581st holds the
// same text in different case and width. Rows tie on hundreds of keys, past
// those a run holds as run keys and past what a merge holds of a key record.
std::string WideRows(int count) {
  const char* const texts[] = {"Ab", "ab", "\xEF\xBD\x81\xEF\xBD\x82"};
  std::string rows;
  for (int row = 0; row < count; ++row) {
    for (int column = 0; column < 600; ++column) {
      if (column > 0) rows += ';';
      if (column == 5) {
        rows += row % 2 ? "1.0" : "1";
      } else if (column == 6) {
        rows += row % 2 ? "2024-03-05" : "2024/3/5";
      } else if (column == 550) {
        rows += std::to_string(row % 2);
      } else if (column == 580) {
        rows += texts[row % 3];
      } else {
        rows += std::to_string(row % 5 * (column + 3) % 5);
      }
    }
    rows += '\n';
  }
  return rows;
}

// Runs each bash command line in `dir` (with "$SORT" in it) and expects it
// to write what `expected` wrote, leaving nothing in the folder beside
// in.txt.
void ExpectShellRunsWrite(const TTempDir& dir, const TRun& expected, const std::vector<std::string>& commandLines) {
  ASSERT_EQ(expected.Exit, 0) << expected.Err;
  for (const std::string& commandLine : commandLines) {
    const TRun run = RunShell(dir, commandLine);

    EXPECT_EQ(run.Exit, 0) << commandLine << ": " << run.Err;
    EXPECT_TRUE(run.Out == expected.Out) << commandLine;
    EXPECT_EQ(ListFolder(dir.Path()), "in.txt") << commandLine;
  }
}

// Without -S the budget is what the limits on the process leave, not half of
// the machine's memory: a file that the in-memory sort has no room for
// under them is sorted through runs instead of failing for want of memory.
TEST(CliMerge, TheDefaultBudgetKeepsWithinTheProcessLimits) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(550000, "\n"));
  ExpectShellRunsWrite(dir, RunCli(dir, {"-k", "2", "-k", "1:desc", "-o", "-", "in.txt"}),
                       {R"(ulimit -v 80000; exec "$SORT" -k 2 -k 1:desc -o - in.txt)",
                        R"(ulimit -d 30000; exec "$SORT" -k 2 -k 1:desc -o - in.txt)"});
}

// Runs are merged before they use up the descriptors the limit on open
// files leaves (one a run): any number of runs works under ulimit -n.
TEST(CliMerge, ManyRunsKeepWithinTheLimitOnOpenFiles) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(3000, "\n"));
  ExpectShellRunsWrite(dir, RunCli(dir, {"-k", "1", "-k", "2:desc", "-o", "-", "in.txt"}),
                       {R"(ulimit -n 20; exec "$SORT" -S 1 -T . -k 1 -k 2:desc -o - in.txt)",
                        R"(ulimit -n 64; exec "$SORT" -S 1 -T . -k 1 -k 2:desc -o - in.txt)"});
}

// A quoted field far longer than a piece is found to its end first and
// read once into room for it, and merged straight out: the sort through
// runs takes little more than its record's size, under a limit on memory
// that reading it into room doubled again and again broke.
TEST(CliMerge, AHugeQuotedRecordTakesLittleMoreThanItsSize) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "a;1\nc;\"" + std::string(30 << 20, 'x') + "\ny\"\nb;3\n");
  const TRun inMemory = RunCli(dir, {"-o", "-", "in.txt"});

  ExpectShellRunsWrite(dir, inMemory, {R"(ulimit -d 110000; exec "$SORT" -S 1M -T . -o - in.txt)"});
}

// A limit on open files too low for two runs and their merge is said
// plainly, with what the runs take, and leaves nothing behind.
TEST(CliMerge, TooFewDescriptorsForTheRunsAreSaidPlainly) {
  // The sanitizers' own checks open files too, and under so low a limit
  // take the program's objects for broken ones.
  if (UnderAddressSanitizer) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(3000, "\n"));

  const TRun run = RunShell(dir, R"(ulimit -n 7; exec "$SORT" -S 1 -T . -k 1 -o - in.txt)");

  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err,
            "lorvane-sort: too many open files for the temporary runs: merging two runs takes 3 descriptors beside "
            "those open; raise the limit on open files (ulimit -n)\n");
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt");
}

// A pipe within -S is read into a nameless temporary file and sorted
// through runs like a file, to the same bytes, leaving nothing behind;
// under a limit on memory far below what loading it whole would take. So is
// a file on standard input.
TEST(CliMerge, APipeIsSortedThroughRunsWithinTheBudget) {
  if (UnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(550000, "\n"));
  ExpectShellRunsWrite(dir, RunCli(dir, {"-k", "1", "-k", "2:desc", "-o", "-", "in.txt"}),
                       {R"(ulimit -d 30000; cat in.txt | exec "$SORT" -S 4M -T . -k 1 -k 2:desc -o - -)",
                        R"(ulimit -d 30000; exec "$SORT" -S 4M -T . -k 1 -k 2:desc -o - /dev/stdin < <(cat in.txt))",
                        R"(ulimit -d 30000; exec "$SORT" -S 4M -T . -k 1 -k 2:desc -o - - < in.txt)"});
}

// However small -S is, a piece holds a mebibyte's worth of lines: a budget
// of one line a piece would make tens of thousands of runs of a 1 MB file.
TEST(CliMerge, APieceHoldsAMebibyteWhateverTheBudget) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(60000, "\n"));
  const TRun inMemory = RunCli(dir, {"-k", "1", "-o", "-", "in.txt"});

  const TRun run =
      RunShell(dir, "unset "s + SmallestPieceVariable + R"(; exec "$SORT" -S 1K -T . --timings -k 1 -o - in.txt)");

  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_TRUE(run.Out == inMemory.Out);
  // "merge N runs and write", N the runs written.
  const std::size_t end = run.Err.find(" runs and write");
  ASSERT_NE(end, std::string::npos) << run.Err;
  const std::size_t start = run.Err.find_last_not_of("0123456789", end - 1) + 1;
  EXPECT_LE(std::stoi(run.Err.substr(start, end - start)), 8) << run.Err;
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt");
}

struct TMergeCase {
  std::string Name;
  std::string File;
  std::vector<std::string> Arguments;  // before the file name
  std::string Locale = "C.UTF-8";
  // Where set, the file's encoding as --timings names it, other than the
  // locale's UTF-8: every run must name it, and the file is sorted at the
  // one budget that cuts it into a few runs, which it must go through.
  std::string Encoding = {};
  friend void PrintTo(const TMergeCase& c, std::ostream* out) { *out << c.Name; }
};

class MergeCases : public testing::TestWithParam<TMergeCase> {};

// Every budget: one row a run (merged in several rounds), a few runs, and
// one piece that holds the whole file. A file in any encoding the loader
// reads keeps its own encoding and mark: pieces are cut between
// characters, quoted fields and all.
TEST_P(MergeCases, WritesWhatTheInMemorySortWrites) {
  const TMergeCase& c = GetParam();
  const bool encoded = !c.Encoding.empty();
  TTempDir dir;
  WriteFile(dir.File("in.txt"), c.File);
  std::vector<std::string> arguments = c.Arguments;
  if (encoded) arguments.push_back("--timings");
  arguments.insert(arguments.end(), {"-o", "-", "in.txt"});
  const TRun inMemory = RunCli(dir, arguments, c.Locale);
  if (encoded) {
    ASSERT_EQ(inMemory.Exit, 0) << inMemory.Err;
    ASSERT_NE(inMemory.Err.find(c.Encoding), std::string::npos) << inMemory.Err;
  }
  {
    const test::TSortByPasses passes;
    const TRun byPasses = RunCli(dir, arguments, c.Locale);
    EXPECT_TRUE(byPasses.Out == inMemory.Out) << "one pass per key";
  }

  const std::vector<std::string> budgets =
      encoded ? std::vector<std::string>{"-S64K"} : std::vector<std::string>{"--buffer-size=1", "-S64K", "-S1M"};
  for (const std::string& budget : budgets) {
    std::vector<std::string> merged = {budget, "-T", dir.Path()};
    merged.insert(merged.end(), arguments.begin(), arguments.end());
    const TRun run = RunCli(dir, merged, c.Locale);

    EXPECT_EQ(run.Exit, inMemory.Exit) << budget << ": " << run.Err;
    if (encoded) {
      EXPECT_NE(run.Err.find(c.Encoding), std::string::npos) << run.Err;
      EXPECT_NE(run.Err.find("runs and write"), std::string::npos) << "not sorted through runs: " << run.Err;
    } else {
      EXPECT_EQ(run.Err, inMemory.Err) << budget;
    }
    EXPECT_TRUE(run.Out == inMemory.Out) << budget;
    EXPECT_EQ(ListFolder(dir.Path()), "in.txt") << budget;
  }
}

// Rows of the encodings' own texts, each file first written in UTF-8.
std::string EncodingRows(int count, const std::vector<std::string>& names, bool quoted) {
  std::string rows;
  for (int row = 0; row < count; ++row) {
    const std::string& name = names[static_cast<std::size_t>(row) % names.size()];
    const std::string number = std::to_string(row % 7);
    rows += quoted
                ? "\"" + name + ";\n\"\"" + number + "\"\"\";" + number + ";\"row\r\n" + std::to_string(row) + "\"\r\n"
                : name + ";" + number + ";row " + std::to_string(row) + "\r\n";
  }
  return rows;
}

// `utf8` in `encoding`, after `mark`.
std::string Encoded(const std::string& utf8, const char* encoding, const std::string& mark = "") {
  UErrorCode error = U_ZERO_ERROR;
  std::string out(utf8.size() * 4 + 16, '\0');
  const int32_t length = ucnv_convert(encoding, "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                      static_cast<int32_t>(utf8.size()), &error);
  EXPECT_TRUE(U_SUCCESS(error)) << encoding;
  out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
  return mark + out;
}

// An ASCII name first: UTF-16 without a mark is told by its start.
const std::vector<std::string> ChineseNames = {
    "b", "\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\x8C\x97\xE4\xBA\xAC", "A", "a", "\xE7\x8E\x8B"};
const std::vector<std::string> JapaneseNames = {"\xE6\xBC\xA2\xE5\xAD\x97", "b", "\xE3\x81\x8B\xE3\x81\xAA", "A", "a"};
const std::vector<std::string> WesternNames = {"caf\xC3\xA9", "b", "Z\xC3\xBCrich", "A", "a", "\xC3\xA9t\xC3\xA9"};

// Each encoding's file, plain and with quoted fields, sorted on two keys.
std::vector<TMergeCase> EncodedCases() {
  struct TForm {
    std::string Name;
    const char* Encoding;
    std::string Mark;
    std::string Shown;
    std::vector<std::string> Arguments;
    const std::vector<std::string>* Names;
  };
  const TForm forms[] = {
      {"Utf8", "UTF-8", "", "UTF-8 (locale)", {}, &ChineseNames},
      {"Utf8WithMark", "UTF-8", "\xEF\xBB\xBF", "UTF-8 (mark)", {}, &ChineseNames},
      {"Utf16Le", "UTF-16LE", "", "UTF-16LE (detected)", {}, &ChineseNames},
      {"Utf16LeWithMark", "UTF-16LE", "\xFF\xFE", "UTF-16LE (mark)", {}, &ChineseNames},
      {"Utf16Be", "UTF-16BE", "", "UTF-16BE (detected)", {}, &ChineseNames},
      {"Utf16BeWithMark", "UTF-16BE", "\xFE\xFF", "UTF-16BE (mark)", {}, &ChineseNames},
      {"Gb18030", "GB18030", "", "GB18030 (detected)", {}, &ChineseNames},
      {"Gbk", "GBK", "", "GBK (named)", {"-e", "GBK"}, &ChineseNames},
      {"Big5", "Big5", "", "Big5 (named)", {"-e", "Big5"}, &ChineseNames},
      {"ShiftJis", "Shift_JIS", "", "Shift_JIS (named)", {"-e", "Shift_JIS"}, &JapaneseNames},
      {"Windows1252", "windows-1252", "", "windows-1252 (named)", {"-e", "windows-1252"}, &WesternNames},
  };
  std::vector<TMergeCase> cases;
  for (const TForm& form : forms) {
    for (const bool quoted : {false, true}) {
      std::vector<std::string> arguments = form.Arguments;
      if (quoted) arguments.push_back("--quotes=on");
      arguments.insert(arguments.end(), {"-k", "1", "-k", "2:desc"});
      cases.push_back({form.Name + (quoted ? "Quoted" : ""),
                       Encoded(EncodingRows(3000, *form.Names, quoted), form.Encoding, form.Mark), arguments,
                       "zh_CN.UTF-8", form.Shown});
    }
  }
  return cases;
}

std::vector<TMergeCase> MergeFiles() {
  std::vector<TMergeCase> cases = {
      TMergeCase{"TiesAcrossRuns", RepeatingRows(1500, "\n"), {"-k", "1", "-k", "2:desc"}},
      TMergeCase{"TiesAcrossRunsInPinyinOrder", RepeatingRows(1500, "\n"), {"-k", "2", "-k", "1"}, "zh_CN.UTF-8"},
      TMergeCase{"CrLfLineBreaks", RepeatingRows(800, "\r\n"), {"-k", "1:desc"}},
      TMergeCase{"ShortAndLongRows", "x;y;z\n" + RepeatingRows(500, "\n") + "5\n1;2;3;4\n;;\nq\n", {"-k", "3"}},
      TMergeCase{"BlankLinesAndBreaksAround",
                 "\r\n\n\r\r\n" + RepeatingRows(300, "\n\n\r\n\r\r\n") + "\n\r\n",
                 {"-k", "2", "-k", "1"}},
      TMergeCase{"FirstRowDecidesTheColumns", "one\n" + RepeatingRows(300, "\n"), {}},
      TMergeCase{"KeyBeyondTheFirstRowsColumns", "one\n" + RepeatingRows(300, "\n"), {"-k", "2"}},
      TMergeCase{
          "CrAndNulEndTheirFields", "a\rb;2\nc\0d;1\n\0\0\nz\r\r;0\r\n"s + RepeatingRows(200, "\n"), {"-k", "1"}},
      TMergeCase{"LfAfterACrMeansCrLf", "b;1\rx\na;2\nc;3\n", {"-k", "1"}},
      TMergeCase{"NoFinalLineBreak", RepeatingRows(400, "\n") + "zz;9;last", {"-k", "1:desc"}},
      TMergeCase{"ALoneRowWithoutLineBreak", "abc", {}},
      TMergeCase{"NothingButLineBreaks", "\n\r\n\n", {"-k", "3"}},
      TMergeCase{"NoSeparator", RepeatingRows(300, "\n"), {"-t", "none"}},
      TMergeCase{"TabSeparated", "b\t2\na\t1\nb\t1\na\t2\n", {"-t", "tab", "-k", "2", "-k", "1:desc"}},
      TMergeCase{"NumberKeys", NumberRows(900), {"-k", "2:num", "-k", "1:desc"}},
      TMergeCase{"NumberKeysDescending", NumberRows(900), {"-k", "2:desc:num"}},
      TMergeCase{"NaturalKeys", NumberRows(900), {"-k", "3:natural", "-k", "2:desc:num"}},
      TMergeCase{"HeaderStaysFirst", "name;n;file\n" + NumberRows(900), {"--header", "-k", "2:num"}},
      TMergeCase{"HeaderThatSortsLastStaysFirst", "~~~;n\n" + RepeatingRows(900, "\n"), {"--header", "-k", "1"}},
      TMergeCase{"HeaderAfterBlankLines", "\n\r\nzz;head\n" + RepeatingRows(900, "\r\n"), {"--header", "-k", "1:desc"}},
      TMergeCase{"HeaderAlone", "only;row\n", {"--header", "-k", "1"}},
      TMergeCase{"ManyDistinctTexts", ManyDistinctRows(6000), {"-t", "tab", "-k", "1", "-k", "2:desc"}},
      TMergeCase{
          "ManyDistinctTextsInPinyinOrder", ManyDistinctRows(6000), {"-t", "tab", "-k", "1:desc"}, "zh_CN.UTF-8"},
      TMergeCase{"ManyDistinctTextsInStrokeOrder",
                 ManyDistinctRows(6000),
                 {"--collation=zh-u-co-stroke", "-t", "tab", "-k", "1"}},
      TMergeCase{
          "FirstLineWithANulInEveryOtherByte", "b\0c\0d\0e\0f\0g\0;\0\n"s + RepeatingRows(300, "\n"), {"-k", "2"}},
      TMergeCase{"UniqueOnTwoKeys", RepeatingRows(1500, "\n"), {"-u", "-k", "1", "-k", "2:desc"}},
      TMergeCase{"UniqueNumbers", NumberRows(900), {"-u", "-k", "2:num"}},
      TMergeCase{"UniqueNaturalKeys", NumberRows(900), {"-k", "3:natural", "--unique"}},
      TMergeCase{"NameKeysInPinyinOrder", NameRows(900), {"-k", "1:name", "-k", "2:desc"}, "zh_CN.UTF-8"},
      TMergeCase{"UniqueNamesOneCharacterGivenNamesFirst", NameRows(900), {"-u", "-k", "1:name1"}, "zh_CN.UTF-8"},
      TMergeCase{"UniqueWordsInPinyinOrder", NameRows(900), {"-u", "-k", "1"}, "zh_CN.UTF-8"},
      TMergeCase{"UniqueNamesInTheNationalStrokeOrder",
                 NameRows(900),
                 {"--collation=zh-u-co-gbstroke", "-u", "-k", "1:desc:name"}},
      TMergeCase{"UniqueWholeRows", RepeatingRows(700, "\n") + RepeatingRows(900, "\n"), {"-u"}},
      TMergeCase{"UniqueWideRows", WideRows(300), {"-u"}},
      TMergeCase{"UniqueWideRowsIgnoringCase", WideRows(300), {"-u", "-f"}},
      TMergeCase{"ManyKeysOfEveryKind",
                 WideRows(300),
                 {"-k", "2", "-k", "3", "-k", "4", "-k", "5", "-k", "6:num", "-k", "7:desc:date", "-k", "581", "-k",
                  "551:desc"}},
      TMergeCase{"UniqueOnManyKeysIgnoringCase",
                 WideRows(300),
                 {"-u", "-f", "-k", "2", "-k", "3", "-k", "4", "-k", "5", "-k", "6:num", "-k", "7:date", "-k", "581"}},
      TMergeCase{"UniqueWithHeader", "name;n;file\n" + NumberRows(900), {"--header", "-u", "-k", "2:num"}},
      TMergeCase{"DateKeys", DateRows(900), {"-k", "2:date", "-k", "1"}},
      TMergeCase{"UniqueDatesIgnoringCase", DateRows(900), {"-u", "-f", "-k", "2:desc:date", "-k", "3"}},
      TMergeCase{"DayFirstAndMonthFirstDates", DateRows(900), {"-k", "2:dmy", "-k", "3"}},
      TMergeCase{"MonthFirstDatesDescending", DateRows(900), {"-k", "2:desc:mdy"}},
      TMergeCase{"CheckInOrder", OrderedRows(3000, ""), {"-c", "-k", "1"}},
      TMergeCase{"CheckOutOfOrderLate", OrderedRows(3000, "\nr00007;1\n"), {"-c", "-k", "1"}},
      TMergeCase{"CheckRepeatedRowLateWithUnique", OrderedRows(3000, "r02999;4\n"), {"-c", "-u", "-k", "1"}},
      TMergeCase{"CheckRepeatedRowIsInOrderWithoutUnique", OrderedRows(3000, "r02999;4\n"), {"-c", "-k", "1"}},
      TMergeCase{"CheckWithHeader", "~~~;n\n" + OrderedRows(3000, ""), {"-c", "--header", "-k", "1"}},
      TMergeCase{"MarkBytesStartingLaterLines",
                 RepeatingRows(300, "\n") + "\xEF\xBB\xBFmid;3;x\n" + RepeatingRows(300, "\n") + "\xEF\xBB\xBF;1;y\n",
                 {"-k", "1"}}};
  for (TMergeCase& encoded : EncodedCases()) cases.push_back(std::move(encoded));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, MergeCases, testing::ValuesIn(MergeFiles()),
                         [](const auto& test) { return test.param.Name; });

// Off a terminal, a line as each phase begins: the pieces read and sorted
// into runs, then the merge written out.
TEST(CliMerge, ProgressShowsReadingRunsThenWritingAndChangesNoByte) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(900, "\n"));
  const TRun quiet = RunCli(dir, {"-k", "1", "-o", "-", "in.txt"});

  const TRun shown = RunCli(dir, {"--progress", "-S", "1", "-T", dir.Path(), "-k", "1", "-o", "-", "in.txt"});

  EXPECT_EQ(shown.Exit, 0);
  EXPECT_EQ(shown.Err, "reading\nsorting into runs\nwriting\n");
  EXPECT_TRUE(shown.Out == quiet.Out);
}

// The names --timings gives, one a line, without their figures.
std::vector<std::string> TimingNames(const std::string& err) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = err.find('\n', at);
    const std::string line = err.substr(at, end - at);
    names.push_back(line.substr(0, line.find_last_not_of(' ', line.find("  ")) + 1));
    at = end == std::string::npos ? err.size() : end + 1;
  }
  return names;
}

TEST(CliMerge, TimingsNameTheEncodingAndThePhasesOfMemoryThenTheRuns) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(20000, "\n"));
  const TRun memory = RunCli(dir, {"--timings", "-k", "1", "-o", "memory.txt", "in.txt"});

  // Pieces of many rows each, so that each is sorted as memory sorts.
  const TRun runs = RunCli(dir, {"--timings", "-S", "100K", "-T", dir.Path(), "-k", "1", "-o", "runs.txt", "in.txt"});

  ASSERT_EQ(runs.Exit, 0) << runs.Err;
  EXPECT_NE(runs.Err.find("encoding                     UTF-8 (locale)\n"), std::string::npos) << runs.Err;
  const std::vector<std::string> names = TimingNames(runs.Err);
  for (const std::string& name : TimingNames(memory.Err)) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " in\n" << runs.Err;
  }
  for (const std::string name : {"write runs", "merge runs"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " in\n" << runs.Err;
  }
  EXPECT_EQ(ReadFile(dir.File("runs.txt")), ReadFile(dir.File("memory.txt")));
}

TEST(CliMerge, BadBudgetsAndFoldersAreUsageErrors) {
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"-S", "0", "in.txt"}, "bad buffer size '0'"},
      {{"-S", "12X", "in.txt"}, "bad buffer size '12X'"},
      {{"-S", "M", "in.txt"}, "bad buffer size 'M'"},
      {{"-S", "-5", "in.txt"}, "bad buffer size '-5'"},
      {{"--buffer-size=99999999999G", "in.txt"}, "buffer size '99999999999G' is too large"},
      {{"-S", "99999999999999999999999", "in.txt"}, "buffer size '99999999999999999999999' is too large"},
      {{"--buffer-size"}, "option --buffer-size needs a value"},
      {{"-T", "", "in.txt"}, "the temporary directory is empty"},
      {{"--temporary-directory=", "in.txt"}, "the temporary directory is empty"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), "b\na\n");

    const TRun run = RunCli(dir, c.Arguments);

    EXPECT_EQ(run.Exit, 2) << c.Message;
    EXPECT_TRUE(run.Err.starts_with("lorvane-sort: " + c.Message)) << run.Err;
    EXPECT_FALSE(FileExists(dir.File("in_sort.txt"))) << c.Message;
  }
}

TEST(CliMerge, AMissingTemporaryFolderIsAFileError) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), RepeatingRows(100, "\n"));
  WriteFile(dir.File("out.txt"), "old\n");

  const TRun run = RunCli(dir, {"-S", "1", "-T", "nowhere", "-o", "out.txt", "in.txt"});

  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "lorvane-sort: nowhere: No such file or directory\n");
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "old\n");
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt out.txt");
}

// A file that a load refuses is refused through runs with the same words:
// its encoding is decided from the whole file either way.
TEST(CliMerge, AFileThatDoesNotDecodeIsRefusedAsInMemory) {
  const std::string rows = EncodingRows(3000, ChineseNames, false);
  const struct {
    std::string File;
    std::vector<std::string> Arguments;
  } cases[] = {
      {Encoded(rows, "GB18030") + "\xD5", {}},
      {Encoded(rows, "UTF-16LE", "\xFF\xFE") + "a", {}},
      {Encoded(rows, "UTF-8") + "\xE5\x8C", {"-e", "UTF-8"}},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.txt"), c.File);
    std::vector<std::string> arguments = c.Arguments;
    arguments.insert(arguments.end(), {"-o", "-", "in.txt"});
    const TRun inMemory = RunCli(dir, arguments, "zh_CN.UTF-8");
    arguments.insert(arguments.begin(), {"-S", "64K", "-T", dir.Path()});

    const TRun run = RunCli(dir, arguments, "zh_CN.UTF-8");

    EXPECT_EQ(inMemory.Exit, 1);
    EXPECT_NE(inMemory.Err.find("not valid"), std::string::npos) << inMemory.Err;
    EXPECT_EQ(run.Exit, inMemory.Exit);
    EXPECT_EQ(run.Err, inMemory.Err);
    EXPECT_EQ(ListFolder(dir.Path()), "in.txt");
  }
}

TEST(CliMerge, AFullTemporaryDiskLeavesTheTargetAlone) {
  TTempDir dir;
  const std::string folder = dir.File("small");
  TScratchMount mount(folder, "size=64k");
  if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
  WriteFile(dir.File("in.txt"), RepeatingRows(20000, "\n"));
  WriteFile(dir.File("out.txt"), "old\n");

  const TRun run = RunCli(dir, {"-S", "64K", "-T", folder, "-o", "out.txt", "in.txt"});

  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Err, "lorvane-sort: " + folder + ": No space left on device\n");
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "old\n");
  EXPECT_EQ(ListFolder(dir.Path()), "in.txt out.txt small");
  EXPECT_EQ(ListFolder(folder), "");
}

TEST(CliMerge, AnInterruptedSortLeavesNoRunBehind) {
  TTempDir dir;
  const std::string folder = dir.File("runs");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteFile(dir.File("in.txt"), RepeatingRows(2000, "\n"));

  for (const int signal : {SIGINT, SIGTERM}) {
    // Interrupted as it makes its third nameless file: the output's, then
    // the first run's two are made by then.
    int made = 0;
    const int status =
        test::RunCliSignalledAt(dir, {"-S", "1", "-T", folder, "-o", "out.txt", "in.txt"}, signal,
                                [&made](long number, const unsigned long long* arguments) {
                                  return number == SYS_openat && (arguments[2] & O_TMPFILE) == O_TMPFILE && ++made == 3;
                                });
    if (status == -1) GTEST_SKIP() << "this process may not trace its child";
    if (made < 3) GTEST_SKIP() << "the temporary folder's file system makes no nameless files";

    EXPECT_TRUE(WIFSIGNALED(status)) << "the sort was still running when it was interrupted";
    EXPECT_EQ(ListFolder(folder), "") << signal;
    EXPECT_FALSE(FileExists(dir.File("out.txt"))) << signal;
  }
}

}  // namespace
}  // namespace lorvane
