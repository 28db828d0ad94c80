/*
 * Writes files of chosen bytes, loads them into a TTableDocument and checks what the load reports
 * and what the document then holds. The table-driven cases share one test body, which sets
 * separator and quote mode, loads, and compares the rows with a one-line text made by
 * DescribeRows. Further tests build inputs of more than a mebibyte, read from a FIFO, an open
 * descriptor and kernel files, and look at the state after a failure, a second load or a clear.
 * Settings go into the document before LoadDocument, and expected offsets, widths and sizes are
 * counted in bytes, so changing an input means recounting them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "document/TableDocument.h"
#include "encoding/CodePage.h"

namespace lorvane {
namespace {

using namespace std::string_literals;
using test::TTempDir;
using test::WriteFile;

// The rows as "a | b / c | (missing)": rows by " / ", fields by " | ",
// (missing) for a field that points at EmptyField, (empty) for one that is
// empty in the file.
std::string DescribeRows(const TTableDocument& document) {
  // Columns run to ColCount for each row, so a short row shows its lacking fields too: with
  // "a;b\ng\n" the second row becomes "g | (missing)".
  std::string text;
  for (std::int64_t row = 0; row < document.RowCount(); ++row) {
    if (row > 0) text += " / ";
    for (std::int64_t column = 0; column < document.ColCount(); ++column) {
      if (column > 0) text += " | ";
      const char* field = document.Field(row, column);
      // The first test compares addresses, not text, and must come before the look at the first
      // byte: a missing field is told by the pointer EmptyField itself, while an empty field
      // points at a NUL of its own. So "a;b;" ends in "(empty)", and the row "g" under "a;b" ends
      // in "(missing)".
      text += field == EmptyField ? "(missing)" : *field == '\0' ? "(empty)" : field;
    }
  }
  return text;
}

// One input with its settings and everything the load should report. The cases fill it by
// designated initializers, which C++ wants in the order of declaration, so moving a member here
// breaks those that name it out of turn.
struct TLoadCase {
  std::string Name;
  std::string Input;
  // A NUL character stands for no separator: the line "a;b" is then one field of three bytes.
  char SplitChar;
  // Written the way DescribeRows prints, so a field that itself holds " | " or " / " could not be
  // told from two fields or rows; inputs should avoid these.
  std::string Rows;
  std::int64_t ColCount;
  // The longest field of each column in bytes, after text behind a CR or NUL is cut and doubled
  // quotes are made one. Two Chinese characters of three UTF-8 bytes each count 6, and a column
  // with nothing but empty fields still counts 1, as in "a;;b" with 1, 1, 1.
  std::vector<std::int64_t> ColWidths;
  // The break the document reports for the file as a whole, even if its lines end differently:
  // "a\nb\r\n" expects LF.
  std::string LineBreak;
  // Cases that leave this out are read with quotes where all quoted fields are well formed, so an
  // input with quotes that should stay ordinary bytes has to say Off.
  TQuoteMode Quotes = TQuoteMode::Auto;
  // Rows that lost the text after a CR or NUL byte inside a field.
  std::int64_t RowsLosingText = 0;
  // GoogleTest finds this friend by argument-dependent lookup when it prints a parameter.
  // PrintToString escapes control bytes, so a CR or NUL in the input stays visible in a failure
  // message instead of garbling the terminal.
  friend void PrintTo(const TLoadCase& c, std::ostream* out) {
    *out << c.Name << ": " << testing::PrintToString(c.Input);
  }
};

// Holds no state; each case arrives through GetParam, and the folder and document are made anew in
// the test body, so cases cannot influence one another.
class LoaderCases : public testing::TestWithParam<TLoadCase> {};

// Loads the same file twice into one document, first with widths measured and then without. The
// second pass therefore also shows that loading again gives the same rows instead of adding to
// those already there.
TEST_P(LoaderCases, SplitsAsDocumented) {
  const TLoadCase& c = GetParam();
  TTempDir dir;
  WriteFile(dir.File("in.txt"), c.Input);
  TTableDocument document;
  document.SetSplitChar(c.SplitChar);
  document.SetQuoteMode(c.Quotes);
  document.SetFileName(dir.File("in.txt"));

  const TLoadResult result = document.LoadDocument();

  // Asserted rather than expected, because rows and widths of a load that did not succeed would
  // only bury the real failure under further messages.
  ASSERT_EQ(result.Status, TLoadStatus::Loaded);
  EXPECT_EQ(DescribeRows(document), c.Rows);
  EXPECT_EQ(document.ColCount(), c.ColCount);
  EXPECT_EQ(result.ColWidths, c.ColWidths);
  EXPECT_EQ(document.LineBreak(), c.LineBreak);
  EXPECT_EQ(result.RowsLosingText, c.RowsLosingText);
  // The size is that of the file, not of the text kept: "a\n\n\nb\n" counts 6 although its rows
  // hold two bytes, and text lost after a CR or NUL counts as well.
  EXPECT_EQ(document.FileSize(), static_cast<std::int64_t>(c.Input.size()));
  for (std::int64_t i = 0; i < document.RowCount(); ++i) {
    // RowOrder holds pointers into Rows, so comparing addresses proves that entry i is row i even
    // where two rows have the same text.
    EXPECT_EQ(document.RowOrder()[i], &document.Rows()[i]) << "a fresh load shows the rows in file order";
  }

  // Without widths asked for, the same rows and no widths.
  document.SetColumnWidths(TColumnWidths::NotMeasured);
  // File name, separator and quote mode stay set from the first load; the width setting is the one
  // thing changed between the two.
  const TLoadResult unmeasured = document.LoadDocument();
  ASSERT_EQ(unmeasured.Status, TLoadStatus::Loaded);
  EXPECT_EQ(DescribeRows(document), c.Rows);
  EXPECT_TRUE(unmeasured.ColWidths.empty());
}

// Also the answer where a file has no LF to judge by: "a;;b" and "a;b" expect it.
const std::string CRLF = "\r\n";
const std::string LF = "\n";

// Inputs with a NUL byte need the s suffix, since a plain literal converted to a string ends at
// its first NUL. Here a CR or NUL before the first LF of the text makes the expected break CR LF,
// so "a\0b\ng\n" expects CR LF, unlike "a\n\n\nb\n". Blank lines, and lines of nothing but CR or
// NUL bytes after the first row, give no row, but a line of spaces does. The names become test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, LoaderCases,
                         testing::Values(TLoadCase{.Name = "CrLfKept",
                                                   .Input = "a;b;g\r\nd;e;f\r\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a | b | g / d | e | f",
                                                   .ColCount = 3,
                                                   .ColWidths = {1, 1, 1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "LfKeptAndWidthsPerColumn",
                                                   .Input = "x;y\nlonger;z\n",
                                                   .SplitChar = ';',
                                                   .Rows = "x | y / longer | z",
                                                   .ColCount = 2,
                                                   .ColWidths = {6, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "BlankLinesSkipped",
                                                   .Input = "a\n\n\nb\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a / b",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "BlankCrLfLinesSkipped",
                                                   .Input = "a\r\n\r\nb",
                                                   .SplitChar = ';',
                                                   .Rows = "a / b",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "CrCrLfIsOneBreak",
                                                   .Input = "a\r\r\n\r\r\nb\r\r\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a / b",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "LeadingAndTrailingBlankLines",
                                                   .Input = "\r\n\r\na;b\r\n\r\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a | b",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "ShortRowMissingAndLongRowKeepsRest",
                                                   .Input = "a;b\ng\nd;e;f\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a | b / g | (missing) / d | e;f",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 3},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "EmptyFirstField",
                                                   .Input = ";b;g\n",
                                                   .SplitChar = ';',
                                                   .Rows = "(empty) | b | g",
                                                   .ColCount = 3,
                                                   .ColWidths = {1, 1, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "EmptyFirstFieldInALaterRow",
                                                   .Input = "x;y\n;z\n",
                                                   .SplitChar = ';',
                                                   .Rows = "x | y / (empty) | z",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "EmptyMiddleFieldWithoutABreak",
                                                   .Input = "a;;b",
                                                   .SplitChar = ';',
                                                   .Rows = "a | (empty) | b",
                                                   .ColCount = 3,
                                                   .ColWidths = {1, 1, 1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "EmptyLastField",
                                                   .Input = "a;b;\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a | b | (empty)",
                                                   .ColCount = 3,
                                                   .ColWidths = {1, 1, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "LineOfNulsSkipped",
                                                   .Input = "a;b\n\0\0\ng\n"s,
                                                   .SplitChar = ';',
                                                   .Rows = "a | b / g | (missing)",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "NoSeparator",
                                                   .Input = "a;b\ng\n",
                                                   .SplitChar = '\0',
                                                   .Rows = "a;b / g",
                                                   .ColCount = 1,
                                                   .ColWidths = {3},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "SpacesAreNoBlankLine",
                                                   .Input = "a\n  \nb\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a /    / b",
                                                   .ColCount = 1,
                                                   .ColWidths = {2},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "CrInAFieldCutsIt",
                                                   .Input = "a\rb;g\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a | g",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "CrsWithoutSeparator",
                                                   .Input = "a\rb\rg",
                                                   .SplitChar = '\0',
                                                   .Rows = "a",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "NulInAFieldCutsIt",
                                                   .Input = "a\0b\ng\n"s,
                                                   .SplitChar = ';',
                                                   .Rows = "a / g",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "CrInTheOnlyFieldCutsIt",
                                                   .Input = "a\rb\ng\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a / g",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "EachRowThatLosesTextCounts",
                                                   .Input = "x;b\0c\ny;a\rz\r\nw;ok\r\n"s,
                                                   .SplitChar = ';',
                                                   .Rows = "x | b / y | a / w | ok",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 2},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 2},
                                         TLoadCase{.Name = "FirstBreakDecides",
                                                   .Input = "a\nb\r\n",
                                                   .SplitChar = ';',
                                                   .Rows = "a / b",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "NulFirstField",
                                                   .Input = "\0;x\n"s,
                                                   .SplitChar = ';',
                                                   .Rows = "(empty) | x",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "NulFirstLine",
                                                   .Input = "\0\nxyz\n"s,
                                                   .SplitChar = '\0',
                                                   .Rows = "(empty) / xyz",
                                                   .ColCount = 1,
                                                   .ColWidths = {3},
                                                   .LineBreak = CRLF},
                                         // Without its final line break a file gives the same rows, and keeps
                                         // CR LF when that break was its only LF.
                                         TLoadCase{.Name = "NoFinalBreak",
                                                   .Input = "a;b\nc;d",
                                                   .SplitChar = ';',
                                                   .Rows = "a | b / c | d",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "OneRowWithoutABreakIsCrLf",
                                                   .Input = "a;b",
                                                   .SplitChar = ';',
                                                   .Rows = "a | b",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = CRLF},
                                         // Every row has the first row's field count; surplus stays in the last.
                                         TLoadCase{.Name = "FieldCountFromTheFirstRow",
                                                   .Input = "1;2;3\n4\n5;6;7;8;9\n",
                                                   .SplitChar = ';',
                                                   .Rows = "1 | 2 | 3 / 4 | (missing) | (missing) / 5 | 6 | 7;8;9",
                                                   .ColCount = 3,
                                                   .ColWidths = {1, 1, 5},
                                                   .LineBreak = LF},
                                         // Separators are single bytes; quotes are ordinary bytes.
                                         TLoadCase{.Name = "QuotesAreOrdinaryBytes",
                                                   .Input = "\"a,b\",c\n",
                                                   .SplitChar = ',',
                                                   .Rows = "\"a | b\" | c",
                                                   .ColCount = 3,
                                                   .ColWidths = {2, 2, 1},
                                                   .LineBreak = LF,
                                                   .Quotes = TQuoteMode::Off},
                                         TLoadCase{.Name = "TabSeparatorAndUtf8",
                                                   .Input = "\xe5\xbc\xa0\xe4\xb8\x89\t30\n",
                                                   .SplitChar = '\t',
                                                   .Rows = "\xe5\xbc\xa0\xe4\xb8\x89 | 30",
                                                   .ColCount = 2,
                                                   .ColWidths = {6, 2},
                                                   .LineBreak = LF}),
                         [](const auto& test) { return test.param.Name; });

// Quoted fields, read where every one is well formed (the default) or
// always, and the files that keep the line-by-line reading.
INSTANTIATE_TEST_SUITE_P(QuotedFields, LoaderCases,
                         testing::Values(TLoadCase{.Name = "SeparatorInsideQuotes",
                                                   .Input = "\"a,b\",c\n",
                                                   .SplitChar = ',',
                                                   .Rows = "a,b | c",
                                                   .ColCount = 2,
                                                   .ColWidths = {3, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "DoubledQuotesAreOne",
                                                   .Input = "\"say \"\"hi\"\"\",x\n",
                                                   .SplitChar = ',',
                                                   .Rows = "say \"hi\" | x",
                                                   .ColCount = 2,
                                                   .ColWidths = {8, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "LineBreaksAndABlankLineInsideQuotes",
                                                   .Input = "\"a\nb\",1\n\"c\r\n\r\nd\",2\n",
                                                   .SplitChar = ',',
                                                   .Rows = "a\nb | 1 / c\r\n\r\nd | 2",
                                                   .ColCount = 2,
                                                   .ColWidths = {6, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "LineBreakFromTheFirstRecordEnd",
                                                   .Input = "\"x\ny\",1\r\nz,2\r\n",
                                                   .SplitChar = ',',
                                                   .Rows = "x\ny | 1 / z | 2",
                                                   .ColCount = 2,
                                                   .ColWidths = {3, 1},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "EmptyQuotedField",
                                                   .Input = "\"\",x\n",
                                                   .SplitChar = ',',
                                                   .Rows = "(empty) | x",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "QuotedLastFieldEndsTheFile",
                                                   .Input = "a,\"b\nc\"",
                                                   .SplitChar = ',',
                                                   .Rows = "a | b\nc",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 3},
                                                   .LineBreak = CRLF},
                                         TLoadCase{.Name = "QuoteInsideAFieldIsOrdinary",
                                                   .Input = "5\" disk,\"x\"\n",
                                                   .SplitChar = ',',
                                                   .Rows = "5\" disk | x",
                                                   .ColCount = 2,
                                                   .ColWidths = {7, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "CrAfterTheClosingQuoteEndsTheText",
                                                   .Input = "\"a\"\r\n\"b\"\r,c\r\n",
                                                   .SplitChar = ',',
                                                   .Rows = "a / b",
                                                   .ColCount = 1,
                                                   .ColWidths = {1},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "NulInQuotesCutsTheText",
                                                   .Input = "\"q\0r\",1\n\"s\r\",2\r\n"s,
                                                   .SplitChar = ',',
                                                   .Rows = "q | 1 / s\r | 2",
                                                   .ColCount = 2,
                                                   .ColWidths = {2, 1},
                                                   .LineBreak = LF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "SurplusFieldsStayAsTheyStood",
                                                   .Input = "a,b\nc,\"d,e\",\"f\ng\"\n",
                                                   .SplitChar = ',',
                                                   .Rows = "a | b / c | \"d,e\",\"f\ng\"",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 11},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "SurplusFieldsEndAtACrOutsideQuotes",
                                                   .Input = "a,b\nc,\"x\ry\",d\re\n",
                                                   .SplitChar = ',',
                                                   .Rows = "a | b / c | \"x\ry\",d",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 7},
                                                   .LineBreak = LF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "LineBreakIgnoresACrInsideQuotes",
                                                   .Input = "\"x\r\ny\",1\nz,2\n",
                                                   .SplitChar = ',',
                                                   .Rows = "x\r\ny | 1 / z | 2",
                                                   .ColCount = 2,
                                                   .ColWidths = {4, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "LineBreakAfterANulOutsideQuotes",
                                                   .Input = "a\0b,\"c\"\nd,e\n"s,
                                                   .SplitChar = ',',
                                                   .Rows = "a | c / d | e",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = CRLF,
                                                   .RowsLosingText = 1},
                                         TLoadCase{.Name = "QuotesOnWithoutAnyQuote",
                                                   .Input = "b;1\na;2\n",
                                                   .SplitChar = ';',
                                                   .Rows = "b | 1 / a | 2",
                                                   .ColCount = 2,
                                                   .ColWidths = {1, 1},
                                                   .LineBreak = LF,
                                                   .Quotes = TQuoteMode::On},
                                         TLoadCase{.Name = "UnclosedQuoteKeepsTheLines",
                                                   .Input = "\"a,b\nc,d\n",
                                                   .SplitChar = ',',
                                                   .Rows = "\"a | b / c | d",
                                                   .ColCount = 2,
                                                   .ColWidths = {2, 1},
                                                   .LineBreak = LF},
                                         TLoadCase{.Name = "TextAfterTheClosingQuoteKeepsTheLines",
                                                   .Input = "\"a\"b,\"c\nd\"\n",
                                                   .SplitChar = ',',
                                                   .Rows = "\"a\"b | \"c / d\" | (missing)",
                                                   .ColCount = 2,
                                                   .ColWidths = {4, 2},
                                                   .LineBreak = LF}),
                         [](const auto& test) { return test.param.Name; });

// A quoted file large enough to be checked and cut on two cores gives the
// rows one core gives: a few records repeated an odd number of times, so
// that the text's middle falls in the middle of the few. Where it falls
// inside a quoted field with line breaks, the second core's check, begun
// at an LF that ends no record, is not taken; between records it is, and
// the second core cuts the rows after it.
TEST(Loader, ALargeQuotedFileIsCutAsItsRecords) {
  // A record as it stands in the file, next to what should come out of it. Fields has the quotes
  // removed and the text behind a CR cut, so the record that begins with d, CR and "lost" expects
  // just "d".
  struct TRecord {
    std::string Bytes;
    std::vector<std::string> Fields;
    // Whether the field was quoted in the file, which the text alone no longer tells: "b" and
    // "a,1" look alike once the quotes are gone.
    std::vector<bool> Quoted;
  };
  const std::string lines = [] {
    std::string text;
    for (int line = 0; line < 40; ++line) text += "line " + std::to_string(line) + "\n";
    return text;
  }();
  // As long as the forty lines but without an LF, so both layouts expect the same width of 310 for
  // the second column, while the first LF after the text's middle is a true record end in the
  // second layout.
  const std::string plain(lines.size(), 'p');
  struct TLayout {
    std::string Name;
    std::vector<TRecord> Records;
  };
  // The three records take 14 + 322 + 10 = 346 bytes in the first layout and 18 + 320 + 10 = 348
  // in the second. The middle of 6001 repeats lies 173 or 174 bytes into a group, which is within
  // the long field of the second record both times. In the first layout the next LF is part of the
  // quoted text; in the second it ends the record. Changing a record's length moves the middle, so
  // this has to be worked out again.
  const TLayout layouts[] = {
      {"the middle inside a quoted field with line breaks",
       {{"\"a,1\",b,plain\n", {"a,1", "b", "plain"}, {true, false, false}},
        {"c,\"" + lines + "\",\"q\"\"q\"\n", {"c", lines, "q\"q"}, {false, true, true}},
        {"d\rlost,2,\n", {"d", "2", ""}, {false, false, false}}}},
      {"the middle between records",
       {{"\"a,1\",\"x\ny\",plain\n", {"a,1", "x\ny", "plain"}, {true, true, false}},
        {"c," + plain + ",\"q\"\"q\"\n", {"c", plain, "q\"q"}, {false, false, true}},
        {"d\rlost,2,\n", {"d", "2", ""}, {false, false, false}}}},
  };
  // Odd on purpose: half of 6001 is 3000 groups and a half, so the middle falls inside a group.
  // With an even number it would fall exactly between two groups, and neither layout would test
  // what its name says.
  constexpr int Repeats = 6001;
  for (const TLayout& layout : layouts) {
    std::string input;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
      for (const TRecord& record : layout.Records) input += record.Bytes;
    }
    // 6001 groups of 346 bytes are 2,076,346 bytes, well above the 1,048,576 asked for here. The
    // check keeps a later cut in records or repeats from quietly turning this into a test of a
    // small file.
    ASSERT_GT(input.size(), std::size_t{1} << 20) << "large enough for two cores";
    TTempDir dir;
    WriteFile(dir.File("in.csv"), input);
    TTableDocument document;
    document.SetSplitChar(',');
    document.SetFileName(dir.File("in.csv"));

    const TLoadResult result = document.LoadDocument();

    ASSERT_EQ(result.Status, TLoadStatus::Loaded) << layout.Name;
    // Each group gives three rows. Were the line breaks inside quotes taken for record ends, the
    // first layout would give dozens of rows a group, so this stops the test before the field
    // checks run against shifted rows.
    ASSERT_EQ(document.RowCount(), Repeats * 3) << layout.Name;
    // One row a group loses text, the one with a CR in its unquoted first field. Line breaks
    // inside quotes must not count.
    EXPECT_EQ(result.RowsLosingText, Repeats) << layout.Name;
    // The widths are those of "a,1", of the 310 bytes and of "plain". The third column's "q""q"
    // counts 3 after unquoting and so does not exceed the 5.
    EXPECT_EQ(result.ColWidths, (std::vector<std::int64_t>{3, static_cast<std::int64_t>(lines.size()), 5}))
        << layout.Name;
    // Counts all wrong fields but describes no more than three, since one misplaced cut could
    // otherwise print a message for each of the 54,009 fields.
    int wrong = 0;
    for (std::int64_t row = 0; row < document.RowCount(); ++row) {
      // Rows come in file order and each group has exactly three records, so the remainder finds
      // the expected one. A fourth record in a layout would need this 3, the one in the row count
      // and the column loop looked at separately.
      const TRecord& record = layout.Records[row % 3];
      for (std::int64_t column = 0; column < 3; ++column) {
        // Field gives a C string, and comparing it with a std::string compares the text, not the
        // address. The quote flag is asked with the row's own address in Rows.
        const bool right = document.Field(row, column) == record.Fields[column] &&
                           document.IsQuoted(&document.Rows()[row], column) == record.Quoted[column];
        // The count goes up within the condition, and short-circuiting keeps it from moving for a
        // field that is right.
        if (!right && ++wrong <= 3) ADD_FAILURE() << layout.Name << ": row " << row << ", column " << column;
      }
    }
    EXPECT_EQ(wrong, 0) << layout.Name;
  }
}

// In a file checked on two cores, the first malformed field is the one
// named, wherever it lies; Auto then reads the file line by line.
TEST(Loader, NamesTheFirstMalformedFieldOfALargeFile) {
  // Six bytes with the LF, so 200,000 records make 1,200,000 bytes, more than the mebibyte that
  // the test above takes as enough for two cores.
  const std::string record = "\"a\",b\n";
  constexpr std::int64_t Records = 200000;
  const auto size = static_cast<std::int64_t>(record.size());
  // Byte 600,000. As the number of records is even, this is a record boundary, and an offset of
  // whole records from it is one too.
  const std::int64_t half = Records / 2 * size;
  struct TLargeFault {
    std::string Name;
    // Must be in ascending order, because the insertion below walks them backwards and relies on
    // it.
    std::vector<std::pair<std::int64_t, std::string>> Faults;  // inserted at byte offsets of the valid text
    TQuoteFault::TKind Kind;
    // Counted from 0 in the finished file. For text after a quote it is the first byte behind the
    // closing quote, three past the start of "x"y; for an unclosed field it is the opening quote
    // itself.
    std::int64_t Offset;
    // Counted from 1, so a fault put after n whole records lies on line n + 1.
    std::int64_t Line;
  };
  const TLargeFault cases[] = {
      {"text after a closing quote past the middle",
       {{half + 7 * size, "\"x\"y,z\n"}},
       TQuoteFault::TKind::TextAfterQuote,
       half + 7 * size + 3,
       Records / 2 + 8},
      {"a quote left open at the end",
       {{Records * size, "\"open\n"}},
       TQuoteFault::TKind::Unclosed,
       Records * size,
       Records + 1},
      {"one before the middle and one after",
       {{9 * size, "\"x\"y\n"}, {half + 9 * size, "\"x\"y\n"}},
       TQuoteFault::TKind::TextAfterQuote,
       9 * size + 3,
       10},
  };
  for (const TLargeFault& c : cases) {
    std::string input;
    for (std::int64_t r = 0; r < Records; ++r) input += record;
    // From the last fault to the first, since inserting moves what lies behind: putting the five
    // bytes at 54 in first would leave the later offset pointing into the middle of a record.
    for (auto fault = c.Faults.rbegin(); fault != c.Faults.rend(); ++fault) {
      input.insert(static_cast<std::size_t>(fault->first), fault->second);
    }
    // Both modes read the same bytes and must name the same fault; what differs is whether the
    // file is then loaded or refused.
    for (const TQuoteMode quotes : {TQuoteMode::Auto, TQuoteMode::On}) {
      TTempDir dir;
      WriteFile(dir.File("in.csv"), input);
      TTableDocument document;
      document.SetSplitChar(',');
      document.SetQuoteMode(quotes);
      document.SetFileName(dir.File("in.csv"));

      const TLoadResult result = document.LoadDocument();

      // Auto still loads the file, though a quoted field is malformed, and On fails. The fault is
      // reported either way, so a status of Loaded does not mean that there was none.
      EXPECT_EQ(result.Status, quotes == TQuoteMode::Auto ? TLoadStatus::Loaded : TLoadStatus::Failed) << c.Name;
      EXPECT_EQ(result.QuoteFault.Kind, c.Kind) << c.Name;
      EXPECT_EQ(result.QuoteFault.Offset, c.Offset) << c.Name;
      EXPECT_EQ(result.QuoteFault.Line, c.Line) << c.Name;
      if (quotes == TQuoteMode::Auto) {
        EXPECT_FALSE(document.QuotesRead()) << c.Name;
      }
    }
  }
}

// Where quotes are not read, the load says which field is at fault; with
// On the file is refused.
TEST(Loader, NamesTheMalformedQuotedField) {
  // Small inputs whose offsets can be counted by hand, with the expected status given for each
  // instead of derived from the mode.
  struct TFaultCase {
    std::string Name;
    std::string Input;
    TQuoteMode Quotes;
    TLoadStatus Status;
    TQuoteFault::TKind Kind;
    std::int64_t Line;
    std::int64_t Offset;
  };
  const TFaultCase cases[] = {
      {"unclosed, auto", "a,b\nc,\"d\ne\n", TQuoteMode::Auto, TLoadStatus::Loaded, TQuoteFault::TKind::Unclosed, 2, 6},
      {"unclosed, on", "a,b\nc,\"d\ne\n", TQuoteMode::On, TLoadStatus::Failed, TQuoteFault::TKind::Unclosed, 2, 6},
      {"text after, on", "\n\"a\"x,b\n", TQuoteMode::On, TLoadStatus::Failed, TQuoteFault::TKind::TextAfterQuote, 2, 4},
      {"after a byte-order mark", "\xef\xbb\xbf\"a\"x\n", TQuoteMode::On, TLoadStatus::Failed,
       TQuoteFault::TKind::TextAfterQuote, 1, 6},
  };
  for (const TFaultCase& c : cases) {
    TTempDir dir;
    WriteFile(dir.File("in.csv"), c.Input);
    TTableDocument document;
    document.SetSplitChar(',');
    document.SetQuoteMode(c.Quotes);
    document.SetFileName(dir.File("in.csv"));

    const TLoadResult result = document.LoadDocument();

    EXPECT_EQ(result.Status, c.Status) << c.Name;
    EXPECT_EQ(result.QuoteFault.Kind, c.Kind) << c.Name;
    EXPECT_EQ(result.QuoteFault.Line, c.Line) << c.Name;
    EXPECT_EQ(result.QuoteFault.Offset, c.Offset) << c.Name;
    // Holds for both outcomes: a refused file leaves nothing read with quotes, and Auto has gone
    // back to plain lines.
    EXPECT_FALSE(document.QuotesRead()) << c.Name;
  }
}

// Just a name and the bytes, as the expected outcome is the same in each case and stands in the
// test body.
struct TEmptyCase {
  std::string Name;
  std::string Input;
  friend void PrintTo(const TEmptyCase& c, std::ostream* out) { *out << c.Name; }
};

// Kept apart from LoaderCases because a file without rows has its own status, and that body
// asserts Loaded first.
class LoaderNoRows : public testing::TestWithParam<TEmptyCase> {};

// No separator or quote mode is set; the inputs hold nothing but line-break bytes, so neither
// could matter.
TEST_P(LoaderNoRows, LeavesTheDocumentEmpty) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), GetParam().Input);
  TTableDocument document;
  document.SetFileName(dir.File("in.txt"));

  EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::NoRows);
  EXPECT_EQ(document.RowCount(), 0);
  EXPECT_EQ(document.ColCount(), 0);
  // Zero even where the file has bytes, such as the six of the Mixed case. After NoRows the
  // document is as if nothing had been loaded, unlike a load with rows, where the size is that of
  // the file.
  EXPECT_EQ(document.FileSize(), 0);
  EXPECT_TRUE(document.RowOrder().empty());
  // CR LF also for the inputs made of LF alone: without a row the file's own breaks do not decide.
  EXPECT_EQ(document.LineBreak(), "\r\n");
}

// The empty file, single and repeated breaks, a lone CR, and a mix in which CR CR LF counts as one
// break. None may yield a row with an empty field.
INSTANTIATE_TEST_SUITE_P(EdgeCases, LoaderNoRows,
                         testing::Values(TEmptyCase{"Empty", ""}, TEmptyCase{"Lf", "\n"}, TEmptyCase{"CrLf", "\r\n"},
                                         TEmptyCase{"LfLf", "\n\n"}, TEmptyCase{"Cr", "\r"},
                                         TEmptyCase{"Mixed", "\r\n\n\r\r\n"}),
                         [](const auto& test) { return test.param.Name; });

// Files that are missing or are not regular files, each loaded into a
// document that holds a good file's rows.
TEST(Loader, FailuresNameTheReasonAndEmptyTheDocument) {
  TTempDir dir;
  // Scratch space for the stat calls in the table below; just their return value is used, to see
  // whether the path exists.
  struct stat info {};
  const struct {
    std::string Name;
    std::string Path;
    // Compared as a whole, so a change of wording in the loader shows up here. Two of them are the
    // system's English texts for ENOENT and EISDIR.
    std::string Reason;
    // Set for the case that loads good.txt a second time after it has been removed; the path is
    // the same, so nothing but the file's absence can cause the failure.
    bool DeleteTheGoodFileFirst = false;
    // False skips the case, for systems or containers that lack the device.
    bool Available = true;
  } cases[] = {
      {.Name = "a missing file", .Path = dir.File("missing.txt"), .Reason = "No such file or directory"},
      {.Name = "the loaded file, deleted since",
       .Path = dir.File("good.txt"),
       .Reason = "No such file or directory",
       .DeleteTheGoodFileFirst = true},
      {.Name = "a folder", .Path = dir.Path(), .Reason = "Is a directory"},
      {.Name = "/dev/null",
       .Path = "/dev/null",
       .Reason = "not a regular file",
       .Available = ::stat("/dev/null", &info) == 0},
      {.Name = "/dev/zero",
       .Path = "/dev/zero",
       .Reason = "not a regular file",
       .Available = ::stat("/dev/zero", &info) == 0},
  };
  for (const auto& c : cases) {
    if (!c.Available) continue;
    // Written anew for each case, because one of them deletes it and the order of the table should
    // not matter.
    WriteFile(dir.File("good.txt"), "a;b\nc;d\n");
    TTableDocument document;
    document.SetFileName(dir.File("good.txt"));
    // The document must hold rows before the failing load; with a fresh one the zero counts below
    // would hold without the load clearing anything.
    ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded) << c.Name;
    if (c.DeleteTheGoodFileFirst) {
      ASSERT_EQ(::unlink(dir.File("good.txt").c_str()), 0) << c.Name;
    }

    document.SetFileName(c.Path);
    // The same document is used again, so the good file's two rows have to go although the new
    // path could not be read.
    const TLoadResult result = document.LoadDocument();

    EXPECT_EQ(result.Status, TLoadStatus::Failed) << c.Name;
    EXPECT_EQ(result.Reason, c.Reason) << c.Name;
    EXPECT_EQ(document.RowCount(), 0) << c.Name;
    EXPECT_EQ(document.ColCount(), 0) << c.Name;
    EXPECT_EQ(document.FileName(), c.Path) << c.Name << ": the name stays for a later reload";
  }
}

// Writes `bytes` into the FIFO or pipe end `path`/`fd` from another thread,
// as the other side of a pipeline would.
class TPipeWriter {
 public:
  // Path and bytes are moved into the thread's own closure, so the caller's strings may end before
  // the write does. A thread is needed because opening a FIFO for writing waits until someone
  // opens it for reading, which the test does itself afterwards.
  TPipeWriter(std::string path, std::string bytes)
      : FThread([path = std::move(path), bytes = std::move(bytes)] { WriteFile(path, bytes); }) {}
  // Waits until all bytes are written. Destroying a std::thread that is still joinable would end
  // the program, and a reader that never opens the FIFO would leave this waiting for good.
  ~TPipeWriter() { FThread.join(); }

 private:
  std::thread FThread;
};

// A table of a thousand rows of five-byte fields, more than one read brings.
std::string ManyRows() {
  // Adding 10000 keeps each number at five digits, from 10999 down to 10000, which makes 1000
  // lines of 8 bytes.
  std::string text;
  for (int row = 999; row >= 0; --row) text += std::to_string(10000 + row) + ";x\n";
  // The last line alone is 200,001 bytes, more than a Linux pipe holds by default, so the reader
  // has to come back for more in the middle of a field. The whole text is 208,001 bytes.
  return text + std::string(200000, 'z') + "\n";
}

TEST(Reading, PipesAndFifosAreReadToTheirEnd) {
  TTempDir dir;
  const std::string fifo = dir.File("fifo");
  // Readable and writable by the owner, as both ends are opened by this process.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = ManyRows();
  TTableDocument document;
  document.SetFileName(fifo);

  // Declared outside the block so that it outlives the writer, whose destructor at the end of the
  // block joins the thread before anything is checked.
  TLoadResult result;
  {
    // Must be started before the load: each side's open waits for the other, and without a writer
    // the load would not return.
    TPipeWriter writer(fifo, text);
    result = document.LoadDocument();
  }

  ASSERT_EQ(result.Status, TLoadStatus::Loaded) << result.Reason;
  // A FIFO has no size to ask for, so the number expected is that of the bytes that came through.
  EXPECT_EQ(document.FileSize(), static_cast<std::int64_t>(text.size()));
  // The thousand numbered lines and the long one, which has no separator and so lacks its second
  // field.
  EXPECT_EQ(document.RowCount(), 1001);
  EXPECT_STREQ(document.Field(0, 0), "10999");
  EXPECT_EQ(std::string(document.Field(1000, 0)), std::string(200000, 'z'));
}

TEST(Reading, AnOpenDescriptorIsReadFromWhereItStands) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "skip\nb\na\n");
  const int fd = ::open(dir.File("in.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Five bytes pass over "skip" and its LF, leaving "b\na\n". The load must not go back to the
  // start as it might for a file opened by name.
  ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
  TTableDocument document;
  document.SetFileName("-");
  // Set together with the name "-", and the descriptor stays open until the load has returned; the
  // test that opened it also closes it.
  document.SetInputDescriptor(fd);

  const TLoadResult result = document.LoadDocument();
  ::close(fd);

  ASSERT_EQ(result.Status, TLoadStatus::Loaded) << result.Reason;
  EXPECT_EQ(DescribeRows(document), "b / a");
  // The four bytes from the descriptor's position on, not the nine of the file.
  EXPECT_EQ(document.FileSize(), 4);
}

// Files of the kernel's that report a size other than what they deliver.
TEST(Reading, FilesThatMisstateTheirSizeAreReadToTheirEnd) {
  struct stat info {};
  const struct {
    std::string Name;
    std::string Path;
    // Both conditions matter: info is filled only if stat succeeds, so the size is read after that
    // check, and a kernel that reports another size would not exercise what the case is for.
    bool Available;
  } cases[] = {
      {.Name = "a /proc file of size 0",
       .Path = "/proc/self/status",
       .Available = ::stat("/proc/self/status", &info) == 0 && info.st_size == 0},
      {.Name = "a /sys file of a page",
       .Path = "/sys/kernel/mm/transparent_hugepage/enabled",
       .Available = ::stat("/sys/kernel/mm/transparent_hugepage/enabled", &info) == 0 && info.st_size == 4096},
  };
  for (const auto& c : cases) {
    if (!c.Available) continue;
    // Read through the standard library as the measure to compare with. Just the first line is
    // taken, since later lines of a process status can change between two reads.
    std::ifstream in(c.Path);
    std::string firstLine;
    std::getline(in, firstLine);
    TTableDocument document;
    // No separator, so field 0 is the whole first line, including a tab or any other byte that
    // might split it.
    document.SetSplitChar('\0');
    document.SetFileName(c.Path);

    const TLoadResult result = document.LoadDocument();

    ASSERT_EQ(result.Status, TLoadStatus::Loaded) << c.Name << ": " << result.Reason;
    EXPECT_EQ(document.Field(0, 0), firstLine) << c.Name;
  }
}

TEST(Loader, WithoutAFileNameChangesNothing) {
  TTableDocument document;
  // Set to have something to lose: the failed load must leave the separator as it was.
  document.SetSplitChar(',');

  // A status of its own, apart from Failed, for a document that was never given a file.
  EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::NoFileName);
  EXPECT_EQ(document.SplitChar(), ',');
  EXPECT_EQ(document.RowCount(), 0);
}

// The two files differ in rows, columns and line break, 2 by 3 with CR LF against 3 by 1 with LF,
// so whatever survived from the first load would show in one of the checks.
TEST(Loader, ASecondLoadReplacesTheFirstEntirely) {
  TTempDir dir;
  WriteFile(dir.File("one.txt"), "a;b;c\r\nd;e;f\r\n");
  WriteFile(dir.File("two.txt"), "x\ny\nz\n");
  TTableDocument document;
  document.SetFileName(dir.File("one.txt"));
  ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);

  document.SetFileName(dir.File("two.txt"));
  const TLoadResult result = document.LoadDocument();

  EXPECT_EQ(DescribeRows(document), "x / y / z");
  // One entry, not three: the widths are those of the new file's columns.
  EXPECT_EQ(result.ColWidths, std::vector<std::int64_t>{1});
  EXPECT_EQ(document.LineBreak(), "\n");
}

TEST(Loader, ResetKeepsSeparatorAndNames) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "a,b\n");
  TTableDocument document;
  document.SetSplitChar(',');
  document.SetFileName(dir.File("in.txt"));
  // The save name is set before the load as well, so the test covers it both through loading and
  // through clearing.
  document.SetSaveName("out.txt");
  ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);

  // Drops what came from the file and keeps what the caller set. The checks below follow that
  // split: counts, size, rows and line break go back to their first values, while separator and
  // both names stay.
  document.ClearDocument();

  EXPECT_EQ(document.RowCount(), 0);
  EXPECT_EQ(document.ColCount(), 0);
  EXPECT_EQ(document.FileSize(), 0);
  EXPECT_TRUE(document.Rows().empty());
  EXPECT_EQ(document.LineBreak(), "\r\n");
  EXPECT_EQ(document.SplitChar(), ',');
  EXPECT_EQ(document.FileName(), dir.File("in.txt"));
  EXPECT_EQ(document.SaveName(), "out.txt");
}

// While nothing is loaded, the document's texts (a separator typed in) are
// in the locale's character set as a load would take it: one the window can
// read them in, also where the locale names a set that ICU does not know.
TEST(Loader, AnEmptyDocumentTakesTheLocalesCharacterSetAsALoadDoes) {
  struct TLocaleCase {
    std::string Locale;
    std::string CodePage;
  };
  // The first locale names a set that can be used as it is; the second names an unknown one and
  // falls back to UTF-8.
  const TLocaleCase cases[] = {
      {"zh_CN.GBK", "GBK"},
      {"zh_CN.no-such-set", "UTF-8"},
  };
  const char* const saved = std::getenv("LC_ALL");
  // Copied at once, because a later setenv may invalidate the memory getenv points at. The pointer
  // itself is used afterwards just to tell whether the variable was set.
  const std::string savedLocale = saved != nullptr ? saved : "";
  for (const TLocaleCase& c : cases) {
    ::setenv("LC_ALL", c.Locale.c_str(), 1);
    // Constructed after LC_ALL is changed and once for each case, as the character set is expected
    // from the constructor alone, with no load.
    const TTableDocument document;
    // Expected rather than asserted: an assertion would return from the test here and leave LC_ALL
    // changed for the tests that follow in the same process.
    EXPECT_EQ(document.Encoding().TextCodePage, c.CodePage) << c.Locale;
    EXPECT_NO_THROW(TCodePage(document.Encoding().TextCodePage)) << c.Locale;
  }
  // Puts the variable back as it was, and removes it if it was not set before instead of leaving
  // it there as an empty text.
  if (saved != nullptr) {
    ::setenv("LC_ALL", savedLocale.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace lorvane
