/*
 * Runs the command-line sorter on small CSV files and compares its exit status, standard output
 * and standard error with what each case states. The first test walks a table of accepted inputs
 * and reads the sorted bytes from standard output; the second feeds it malformed quotes and checks
 * that an existing output file survives. Both write the input into a fresh temporary directory for
 * every run, and repeat the run with extra options that send the sort through temporary files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"

namespace lorvane {
namespace {

using test::FileExists;
using test::ReadFile;
using test::RunCli;
using test::TRun;
using test::TTempDir;
using test::WriteFile;

// UTF-16LE with its byte-order mark, of ASCII text.
std::string Utf16Le(const std::string& ascii) {
  std::string bytes = "\xff\xfe";
  // The braces build a two-character string, the letter and a NUL, which += appends whole; a C
  // string would end at the NUL. So "a" gives FF FE 61 00.
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// Cases set members by name, so a new member with a default value can be added without touching
// the existing cases.
struct TCsvCase {
  std::string Name;
  std::string Input;
  std::vector<std::string> Arguments;
  std::string Expected;
  std::string Warning = "";        // a line that standard error holds
  bool ThroughRuns = true;         // also sorted through temporary runs, to the same bytes
  std::string Locale = "C.UTF-8";  // root collation: Han characters by code point
};

// Spreadsheet CSV: each record comes out whole, its fields' bytes as they
// stood, sorted by the text inside the quotes; in memory and through runs.
TEST(Csv, RecordsComeOutWhole) {
  const TCsvCase cases[] = {
      {.Name = "separators, doubled quotes and line breaks inside quotes",
       .Input = "name,city,note\r\nb,\"X, Y\",\"say \"\"hi\"\"\"\r\na,\"Z\",\"line1\nline2\r\n\r\nend\"\r\n",
       .Arguments = {"-t", ",", "-k", "1"},
       .Expected = "a,\"Z\",\"line1\nline2\r\n\r\nend\"\r\nb,\"X, Y\",\"say \"\"hi\"\"\"\r\nname,city,note\r\n"},
      {.Name = "a doubled quote in a first field that more fields follow",
       .Input = "\"q\"\"x\",\"b\",c\n\"a\",\"b\",c\n",
       .Arguments = {"-t", ",", "-k", "1"},
       .Expected = "\"a\",\"b\",c\n\"q\"\"x\",\"b\",c\n"},
      {.Name = "a CR between a closing quote and its separator",
       .Input = "\"b\"\r,2\n\"a\",1\n",
       .Arguments = {"-t", ",", "-k", "1"},
       .Expected = "\"a\",1\r\n\"b\",2\r\n"},
      {.Name = "the text inside the quotes is the key",
       .Input = "\"b\",1\nc,2\n\"\"\"a\",3\n\"a\",4\n",
       .Arguments = {"-t", ",", "-k", "1"},
       .Expected = "\"\"\"a\",3\n\"a\",4\n\"b\",1\nc,2\n"},
      {.Name = "an empty quoted field, and a quoted last field that ends the file",
       .Input = "\"\",2\nz,\"q\"",
       .Arguments = {"-t", ",", "-k", "2:desc"},
       .Expected = "z,\"q\"\n\"\",2\n"},
      {.Name = "a header and number keys inside quotes",
       .Input = "id,amount\n\"b\",\"10\"\n\"a\",\"9\"\n",
       .Arguments = {"-t", ",", "--header", "-k", "2:asc:num"},
       .Expected = "id,amount\n\"a\",\"9\"\n\"b\",\"10\"\n"},
      {.Name = "short records completed, long ones kept",
       .Input = "k,v\n\"b\nb\"\n\"a\",\"x,y\",\"z\"\n",
       .Arguments = {"-t", ",", "-k", "1"},
       .Expected = "\"a\",\"x,y\",\"z\"\n\"b\nb\",\nk,v\n"},
      {.Name = "a stray quote keeps the lines",
       .Input = "5\" disk,2\n3\" disk,1\n",
       .Arguments = {"-t", ",", "-k", "2"},
       .Expected = "3\" disk,1\n5\" disk,2\n"},
      {.Name = "a malformed quoted field keeps the lines, with a warning",
       .Input = "\"b,1\n\"a,2\n",
       .Arguments = {"-t", ",", "-k", "2"},
       .Expected = "\"b,1\n\"a,2\n",
       .Warning = "warning: quotes not read, the file is read line by line: text after the closing quote of a field "
                  "(line 2, byte offset 6)"},
      {.Name = "quotes off",
       .Input = "\"b,y\",1\n\"a,x\",2\n",
       .Arguments = {"-t", ",", "--quotes=off", "-k", "2"},
       .Expected = "\"a,x\",2\n\"b,y\",1\n"},
      {.Name = "the separator found by -t auto",
       .Input = "a,\"x y\"\nb,\"0\"\n",
       .Arguments = {"-t", "auto", "-k", "2"},
       .Expected = "b,\"0\"\na,\"x y\"\n"},
      {.Name = "GBK",
       .Input = "\"\xb1\xb1\xbe\xa9, \xd6\xd0\xb9\xfa\",1\n\xc9\xcf\xba\xa3,2\n",
       .Arguments = {"-t", ",", "-e", "GBK", "-k", "1"},
       .Expected = "\xc9\xcf\xba\xa3,2\n\"\xb1\xb1\xbe\xa9, \xd6\xd0\xb9\xfa\",1\n",
       .ThroughRuns = false},
      {.Name = "UTF-16",
       .Input = Utf16Le("\"b,x\",1\r\n\"a\r\n\",2\r\n"),
       .Arguments = {"-t", ",", "-k", "1"},
       .Expected = Utf16Le("\"a\r\n\",2\r\n\"b,x\",1\r\n"),
       .ThroughRuns = false},
  };
  for (const TCsvCase& c : cases) {
    for (const bool throughRuns : {false, true}) {
      if (throughRuns && !c.ThroughRuns) continue;
      TTempDir dir;
      WriteFile(dir.File("in.csv"), c.Input);
      // A copy, because the case is const and its second pass must start from the same options.
      std::vector<std::string> arguments = c.Arguments;
      if (throughRuns) arguments.insert(arguments.end(), {"-S", "1", "-T", dir.Path()});
      // Output goes to standard output, so run.Out holds exactly the sorted bytes and no result
      // file has to be read back.
      arguments.insert(arguments.end(), {"-o", "-", "in.csv"});

      const TRun run = RunCli(dir, arguments, c.Locale);

      const std::string label = c.Name + (throughRuns ? ", through runs" : "");
      EXPECT_EQ(run.Exit, 0) << label << ": " << run.Err;
      EXPECT_EQ(run.Out, c.Expected) << label;
      if (c.Warning.empty()) {
        // A case that names no warning demands silence, so an unexpected message fails even when
        // the rows are right.
        EXPECT_EQ(run.Err, "") << label;
      } else {
        EXPECT_NE(run.Err.find(c.Warning), std::string::npos) << label << ": " << run.Err;
      }
    }
  }
}

// With --quotes=on a malformed quoted field refuses the file, naming it,
// the line and the byte offset; nothing is written.
TEST(Csv, QuotesOnRefusesAMalformedField) {
  struct TRefusal {
    std::string Input;
    std::string Message;
  };
  // An unclosed field is reported at its opening quote: in the first input a,b and the line break
  // fill bytes 0 to 3, c and the comma 4 and 5, the quote 6. Text after a closing quote is
  // reported at its own first byte, here the c at 5.
  const TRefusal cases[] = {
      {"a,b\nc,\"d\n", "in.csv: quoted field not closed (line 2, byte offset 6)"},
      {"a,\"b\"c\n", "in.csv: text after the closing quote of a field (line 1, byte offset 5)"},
  };
  for (const TRefusal& c : cases) {
    for (const bool throughRuns : {false, true}) {
      TTempDir dir;
      WriteFile(dir.File("in.csv"), c.Input);
      // The output file exists beforehand, so the test can tell a refusal that leaves it alone
      // from one that empties or replaces it.
      WriteFile(dir.File("out.csv"), "old\n");
      std::vector<std::string> arguments = {"-t", ",", "--quotes=on", "-o", "out.csv", "in.csv"};
      if (throughRuns) arguments.insert(arguments.begin(), {"-S", "1", "-T", dir.Path()});

      const TRun run = RunCli(dir, arguments);

      EXPECT_EQ(run.Exit, 1) << c.Input;
      EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
      EXPECT_EQ(ReadFile(dir.File("out.csv")), "old\n");
      // No result may appear beside the input under this name either.
      EXPECT_FALSE(FileExists(dir.File("in_sort.csv")));
    }
  }
}

}  // namespace
}  // namespace lorvane
