#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "document/TableDocument.h"

namespace lorvane {
namespace {

using namespace std::string_literals;
using test::TTempDir;
using test::WriteFile;

// The rows as "a | b / c | (missing)": rows by " / ", fields by " | ",
// (missing) for a field that points at EmptyField, (empty) for one that is
// empty in the file.
std::string DescribeRows(const TTableDocument& document) {
  std::string text;
  for (std::int64_t row = 0; row < document.RowCount(); ++row) {
    if (row > 0) text += " / ";
    for (std::int64_t column = 0; column < document.ColCount(); ++column) {
      if (column > 0) text += " | ";
      const char* field = document.Field(row, column);
      text += field == EmptyField ? "(missing)" : *field == '\0' ? "(empty)" : field;
    }
  }
  return text;
}

struct TLoadCase {
  std::string Input;
  char SplitChar;
  std::string Rows;
  std::int64_t ColCount;
  std::vector<std::int64_t> ColWidths;
  std::string LineBreak;
  friend void PrintTo(const TLoadCase& c, std::ostream* out) { *out << testing::PrintToString(c.Input); }
};

class LoaderCases : public testing::TestWithParam<TLoadCase> {};

TEST_P(LoaderCases, SplitsAsDocumented) {
  const TLoadCase& c = GetParam();
  TTempDir dir;
  WriteFile(dir.File("in.txt"), c.Input);
  TTableDocument document;
  document.SetSplitChar(c.SplitChar);
  document.SetFileName(dir.File("in.txt"));

  const TLoadResult result = document.LoadDocument();

  ASSERT_EQ(result.Status, TLoadStatus::Loaded);
  EXPECT_EQ(DescribeRows(document), c.Rows);
  EXPECT_EQ(document.ColCount(), c.ColCount);
  EXPECT_EQ(result.ColWidths, c.ColWidths);
  EXPECT_EQ(document.LineBreak(), c.LineBreak);
  EXPECT_EQ(document.FileSize(), static_cast<std::int64_t>(c.Input.size()));
  for (std::int64_t i = 0; i < document.RowCount(); ++i) {
    EXPECT_EQ(document.RowOrder()[i], &document.Rows()[i]) << "a fresh load shows the rows in file order";
  }
}

const std::string CRLF = "\r\n";
const std::string LF = "\n";

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LoaderCases,
    testing::Values(
        TLoadCase{"a;b;g\r\nd;e;f\r\n", ';', "a | b | g / d | e | f", 3, {1, 1, 1}, CRLF},
        TLoadCase{"x;y\nlonger;z\n", ';', "x | y / longer | z", 2, {6, 1}, LF},
        TLoadCase{"a\n\n\nb\n", ';', "a / b", 1, {1}, LF},
        TLoadCase{"a\r\n\r\nb", ';', "a / b", 1, {1}, CRLF},
        TLoadCase{"a\r\r\n\r\r\nb\r\r\n", ';', "a / b", 1, {1}, CRLF},
        TLoadCase{"\r\n\r\na;b\r\n\r\n", ';', "a | b", 2, {1, 1}, CRLF},
        TLoadCase{"a;b\ng\nd;e;f\n", ';', "a | b / g | (missing) / d | e;f", 2, {1, 3}, LF},
        TLoadCase{";b;g\n", ';', "(empty) | b | g", 3, {1, 1, 1}, LF},
        TLoadCase{"x;y\n;z\n", ';', "x | y / (empty) | z", 2, {1, 1}, LF},
        TLoadCase{"a;;b", ';', "a | (empty) | b", 3, {1, 1, 1}, CRLF},
        TLoadCase{"a;b;\n", ';', "a | b | (empty)", 3, {1, 1, 1}, LF},
        TLoadCase{"a;b\n\0\0\ng\n"s, ';', "a | b / g | (missing)", 2, {1, 1}, LF},
        TLoadCase{"a;b\ng\n", '\0', "a;b / g", 1, {3}, LF},
        TLoadCase{"a\n  \nb\n", ';', "a /    / b", 1, {2}, LF},
        TLoadCase{"a\rb;g\n", ';', "a | g", 2, {1, 1}, CRLF},
        TLoadCase{"a\rb\rg", '\0', "a", 1, {1}, CRLF},
        TLoadCase{"a\0b\ng\n"s, ';', "a / g", 1, {1}, CRLF},
        TLoadCase{"a\rb\ng\n", ';', "a / g", 1, {1}, CRLF},
        TLoadCase{"a\nb\r\n", ';', "a / b", 1, {1}, LF},
        TLoadCase{"\0;x\n"s, ';', "(empty) | x", 2, {1, 1}, CRLF},
        TLoadCase{"\0\nxyz\n"s, '\0', "(empty) / xyz", 1, {3}, CRLF},
        // Without its final line break a file gives the same rows, and keeps
        // CR LF when that break was its only LF.
        TLoadCase{"a;b\nc;d", ';', "a | b / c | d", 2, {1, 1}, LF},
        TLoadCase{"a;b", ';', "a | b", 2, {1, 1}, CRLF},
        // Every row has the first row's field count; surplus stays in the last.
        TLoadCase{"1;2;3\n4\n5;6;7;8;9\n", ';', "1 | 2 | 3 / 4 | (missing) | (missing) / 5 | 6 | 7;8;9", 3, {1, 1, 5}, LF},
        // Separators are single bytes; quotes are ordinary bytes.
        TLoadCase{"\"a,b\",c\n", ',', "\"a | b\" | c", 3, {2, 2, 1}, LF},
        TLoadCase{"\xe5\xbc\xa0\xe4\xb8\x89\t30\n", '\t', "\xe5\xbc\xa0\xe4\xb8\x89 | 30", 2, {6, 2}, LF}));

struct TEmptyCase {
  std::string Name;
  std::string Input;
  friend void PrintTo(const TEmptyCase& c, std::ostream* out) { *out << c.Name; }
};

class LoaderNoRows : public testing::TestWithParam<TEmptyCase> {};

TEST_P(LoaderNoRows, LeavesTheDocumentEmpty) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), GetParam().Input);
  TTableDocument document;
  document.SetFileName(dir.File("in.txt"));

  EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::NoRows);
  EXPECT_EQ(document.RowCount(), 0);
  EXPECT_EQ(document.ColCount(), 0);
  EXPECT_EQ(document.FileSize(), 0);
  EXPECT_TRUE(document.RowOrder().empty());
  EXPECT_EQ(document.LineBreak(), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, LoaderNoRows,
                         testing::Values(TEmptyCase{"Empty", ""}, TEmptyCase{"Lf", "\n"},
                                         TEmptyCase{"CrLf", "\r\n"}, TEmptyCase{"LfLf", "\n\n"},
                                         TEmptyCase{"Cr", "\r"}, TEmptyCase{"Mixed", "\r\n\n\r\r\n"}),
                         [](const auto& test) { return test.param.Name; });

TEST(Loader, FailuresNameTheReasonAndEmptyTheDocument) {
  TTempDir dir;
  WriteFile(dir.File("good.txt"), "a;b\nc;d\n");
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {dir.File("missing.txt"), "No such file or directory"},
      {dir.Path(), "Is a directory"},
  };
  for (const auto& c : cases) {
    TTableDocument document;
    document.SetFileName(dir.File("good.txt"));
    ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);

    document.SetFileName(c.Path);
    const TLoadResult result = document.LoadDocument();

    EXPECT_EQ(result.Status, TLoadStatus::Failed) << c.Path;
    EXPECT_EQ(result.Reason, c.Reason);
    EXPECT_EQ(document.RowCount(), 0);
    EXPECT_EQ(document.ColCount(), 0);
    EXPECT_EQ(document.FileName(), c.Path) << "the name stays for a later reload";
  }
}

// Writes `bytes` into the FIFO or pipe end `path`/`fd` from another thread,
// as the other side of a pipeline would.
class TPipeWriter {
 public:
  TPipeWriter(std::string path, std::string bytes)
      : FThread([path = std::move(path), bytes = std::move(bytes)] { WriteFile(path, bytes); }) {}
  ~TPipeWriter() { FThread.join(); }

 private:
  std::thread FThread;
};

// A table of a thousand rows of five-byte fields, more than one read brings.
std::string ManyRows() {
  std::string text;
  for (int row = 999; row >= 0; --row) text += std::to_string(10000 + row) + ";x\n";
  return text + std::string(200000, 'z') + "\n";
}

TEST(Reading, PipesAndFifosAreReadToTheirEnd) {
  TTempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = ManyRows();
  TTableDocument document;
  document.SetFileName(fifo);

  TLoadResult result;
  {
    TPipeWriter writer(fifo, text);
    result = document.LoadDocument();
  }

  ASSERT_EQ(result.Status, TLoadStatus::Loaded) << result.Reason;
  EXPECT_EQ(document.FileSize(), static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(document.RowCount(), 1001);
  EXPECT_STREQ(document.Field(0, 0), "10999");
  EXPECT_EQ(std::string(document.Field(1000, 0)), std::string(200000, 'z'));
}

TEST(Reading, AnOpenDescriptorIsReadFromWhereItStands) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "skip\nb\na\n");
  const int fd = ::open(dir.File("in.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
  TTableDocument document;
  document.SetFileName("-");
  document.SetInputDescriptor(fd);

  const TLoadResult result = document.LoadDocument();
  ::close(fd);

  ASSERT_EQ(result.Status, TLoadStatus::Loaded) << result.Reason;
  EXPECT_EQ(DescribeRows(document), "b / a");
  EXPECT_EQ(document.FileSize(), 4);
}

// Files of the kernel's that report a size other than what they deliver.
TEST(Reading, FilesThatMisstateTheirSizeAreReadToTheirEnd) {
  struct stat info {};
  const struct {
    std::string Path;
    bool Available;
  } cases[] = {
      {"/proc/self/status", ::stat("/proc/self/status", &info) == 0 && info.st_size == 0},
      {"/sys/kernel/mm/transparent_hugepage/enabled",
       ::stat("/sys/kernel/mm/transparent_hugepage/enabled", &info) == 0 && info.st_size == 4096},
  };
  for (const auto& c : cases) {
    if (!c.Available) continue;
    std::ifstream in(c.Path);
    std::string firstLine;
    std::getline(in, firstLine);
    TTableDocument document;
    document.SetSplitChar('\0');
    document.SetFileName(c.Path);

    const TLoadResult result = document.LoadDocument();

    ASSERT_EQ(result.Status, TLoadStatus::Loaded) << c.Path << ": " << result.Reason;
    EXPECT_EQ(document.Field(0, 0), firstLine) << c.Path;
  }
}

TEST(Loader, WithoutAFileNameChangesNothing) {
  TTableDocument document;
  document.SetSplitChar(',');

  EXPECT_EQ(document.LoadDocument().Status, TLoadStatus::NoFileName);
  EXPECT_EQ(document.SplitChar(), ',');
  EXPECT_EQ(document.RowCount(), 0);
}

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
  EXPECT_EQ(result.ColWidths, std::vector<std::int64_t>{1});
  EXPECT_EQ(document.LineBreak(), "\n");
}

TEST(Loader, ResetKeepsSeparatorAndNames) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), "a,b\n");
  TTableDocument document;
  document.SetSplitChar(',');
  document.SetFileName(dir.File("in.txt"));
  document.SetSaveName("out.txt");
  ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);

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

}  // namespace
}  // namespace lorvane
