/*
 * Checks how text files in many encodings are recognised, validated, converted, sorted and saved.
 * Round trips load a file, sort it and write it to memory, then compare the bytes with a UTF-8
 * twin converted by glibc. Further tables cover files that must fail to load, the choice of
 * encoding on its own, and block-by-block checking and conversion against a single pass. Several
 * tests depend on LC_ALL, which they set through a scoped object that must outlive the load and
 * the sort.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "MemorySink.h"
#include "TestFiles.h"
#include "document/TableDocument.h"
#include "encoding/TextCheck.h"
#include "encoding/TextConversion.h"
#include "encoding/TextEncoding.h"
#include "encoding/Utf8Check.h"
#include "output/ResultWriter.h"
#include "sort/RowSort.h"

namespace lorvane {
namespace {

using namespace std::string_literals;
using test::TMemorySink;
using test::TTempDir;
using test::WriteFile;

// These are plain C strings, so joining one to a literal needs an operand with the s suffix. The
// suffix also keeps the bytes after a NUL, which the UTF-16 texts here are full of.
constexpr const char* Utf8Mark = "\xEF\xBB\xBF";
constexpr const char* Utf16LeMark = "\xFF\xFE";
constexpr const char* Utf16BeMark = "\xFE\xFF";

// glibc's own converters: an oracle that shares nothing with ICU.
std::string Iconv(const std::string& text, const std::string& from, const std::string& to) {
  // iconv_open takes the target encoding first, the reverse of this function's parameters.
  iconv_t converter = ::iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert to " + to);
  // Four bytes for each input byte plus 16 leaves room to spare for the conversions made here.
  // Should the room run out, iconv returns -1 and the test throws instead of comparing a cut text.
  std::string out(text.size() * 4 + 16, '\0');
  // iconv asks for a pointer to non-const text, though it moves only the pointer and does not
  // change the bytes.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* target = out.data();
  std::size_t outLeft = out.size();
  const std::size_t done = ::iconv(converter, &in, &inLeft, &target, &outLeft);
  ::iconv_close(converter);
  // Tested only after the converter is closed, so the throw does not leak it.
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv failed for " + to);
  // iconv lowers outLeft by what it writes. For "a;" into UTF-16LE the buffer has 24 bytes, 20
  // stay unused, and 24 - 20 leaves the 4 that count.
  out.resize(out.size() - outLeft);
  return out;
}

// LC_ALL for the length of one test.
class TLocale {
 public:
  // The old value is copied into a string because the pointer from getenv need not survive the
  // setenv that follows.
  explicit TLocale(const std::string& locale) {
    if (const char* old = std::getenv("LC_ALL"); old != nullptr) FOld = old;
    ::setenv("LC_ALL", locale.c_str(), 1);
  }
  // An empty FOld stands for a variable that was not set, so it is removed again instead of being
  // left as an empty string.
  ~TLocale() {
    if (FOld.empty()) {
      ::unsetenv("LC_ALL");
    } else {
      ::setenv("LC_ALL", FOld.c_str(), 1);
    }
  }

 private:
  std::string FOld;
};

// Loads `path`, sorts it by column 1 ascending and column 2 descending, and
// returns what a save writes.
std::string LoadSortWrite(const std::string& path, char splitChar, TTableDocument& document) {
  // The separator and the path are set before loading, since the load uses both to split the rows.
  document.SetSplitChar(splitChar);
  document.SetFileName(path);
  const TLoadResult load = document.LoadDocument();
  // The reason is returned in place of the saved bytes, so the caller's comparison fails and
  // prints why.
  if (load.Status != TLoadStatus::Loaded) return "load failed: " + load.Reason;
  // Key columns count from 0 and the flag means ascending. The collator is built from the
  // environment, so the caller's TLocale must still be alive here.
  SortRowOrder(document, {TSortKey{0, true}, TSortKey{1, false}},
               TCollator::FromEnvironment(TCodePage(document.Encoding().TextCodePage)));
  TMemorySink sink;
  EXPECT_TRUE(WriteRows(document, sink).Ok());
  return sink.Bytes;
}

// One file for the round trip, given as UTF-8 text and turned into its own encoding at run time.
// IconvName and Encoding may differ: text written as GBK is expected to be found as GB18030, which
// contains GBK.
struct TRoundTripCase {
  std::string Name;
  std::string Rows;       // the file's text, in UTF-8
  std::string IconvName;  // what glibc calls its encoding
  // The bytes put before the converted text; empty for a file without a byte-order mark.
  std::string Mark;
  char SplitChar;
  std::string Locale;
  std::string Encoding;  // what the loader finds
  TEncodingSource Source;
  // googletest finds this function when it prints a parameter, so a failure shows the case's name
  // and not a dump of its members.
  friend void PrintTo(const TRoundTripCase& c, std::ostream* out) { *out << c.Name; }
};

class EncodedFiles : public testing::TestWithParam<TRoundTripCase> {};

// A file in any encoding sorts into the same rows as its UTF-8 original and
// is saved as exactly those rows in its own encoding.
TEST_P(EncodedFiles, SortAndSaveAsTheirUtf8Original) {
  const TRoundTripCase& c = GetParam();
  TTempDir dir;
  WriteFile(dir.File("utf8.txt"), c.Rows);
  // The mark is joined on after the conversion, as it is already in the target's bytes.
  WriteFile(dir.File("encoded.txt"), c.Mark + Iconv(c.Rows, "UTF-8", c.IconvName));

  TTableDocument original;
  std::string sortedUtf8;
  {
    // The same language, with UTF-8 for its character set.
    const TLocale utf8Locale(c.Locale.substr(0, c.Locale.find('.')) + ".UTF-8");
    // The braces end this locale before the next one is set. A case for zh_CN.GB18030 sorts its
    // twin under zh_CN.UTF-8: same language, so the same order is expected.
    sortedUtf8 = LoadSortWrite(dir.File("utf8.txt"), c.SplitChar, original);
  }
  const TLocale locale(c.Locale);
  TTableDocument encoded;
  const std::string saved = LoadSortWrite(dir.File("encoded.txt"), c.SplitChar, encoded);

  EXPECT_EQ(encoded.Encoding().Name, c.Encoding);
  // Compared as names so a failure prints a word; the std::string on one side makes the comparison
  // look at the characters.
  EXPECT_EQ(EncodingSourceName(encoded.Encoding().Source), std::string(EncodingSourceName(c.Source)));
  EXPECT_EQ(encoded.RowCount(), original.RowCount());
  EXPECT_EQ(encoded.ColCount(), original.ColCount());
  // The expected bytes come from the sorted UTF-8 result, so this catches a wrong order, a
  // character changed in saving, and a mark that is lost, doubled or moved with its row.
  EXPECT_EQ(saved, c.Mark + Iconv(sortedUtf8, "UTF-8", c.IconvName));
}

// Repeated first columns exercise the second key: 東|3 and 東|0 tie, and the descending column puts
// 3 before 0. The last argument makes each Name part of a test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedFiles,
    testing::Values(TRoundTripCase{"GbkNames", "张三;北京\n李四;上海\n王五;广州\n赵六;天津\n", "GBK", "", ';',
                                   "zh_CN.UTF-8", "GB18030", TEncodingSource::Detected},
                    // 東 is 96 7C in GBK, and 7C is the separator.
                    TRoundTripCase{"GbkSeparatorAsSecondByte", "東|3\n表|1\n阿|2\n張|4\n東|0\n", "GBK", "", '|',
                                   "zh_CN.UTF-8", "GB18030", TEncodingSource::Detected},
                    TRoundTripCase{"Gb18030FourByte", "𠀀;4\nØrjan;1\n中文;3\n€;2\n𠀀;5\n", "GB18030", "", ';',
                                   "zh_CN.UTF-8", "GB18030", TEncodingSource::Detected},
                    TRoundTripCase{"Gb18030Locale", "张三;北京\n李四;上海\n王五;广州\n", "GB18030", "", ';',
                                   "zh_CN.GB18030", "GB18030", TEncodingSource::Locale},
                    TRoundTripCase{"Big5", "陳大文;台北\n林美玲;高雄\n張志明;台中\n", "BIG5", "", ';', "zh_TW.UTF-8",
                                   "Big5", TEncodingSource::Detected},
                    TRoundTripCase{"ShiftJis", "田中太郎\t東京\n鈴木花子\t大阪\n佐藤一郎\t名古屋\n", "SHIFT_JIS", "",
                                   '\t', "ja_JP.UTF-8", "Shift_JIS", TEncodingSource::Detected},
                    TRoundTripCase{"Windows1252", "Müller;München\nSchröder;Köln\nGroß;Düsseldorf\nÉmile;€5\n",
                                   "CP1252", "", ';', "de_DE.UTF-8", "windows-1252", TEncodingSource::Detected},
                    TRoundTripCase{"Utf8", "张三;北京\nalice;上海\n", "UTF-8", "", ';', "zh_CN.UTF-8", "UTF-8",
                                   TEncodingSource::Locale},
                    // The marked first row sorts last: the mark stays first, once.
                    TRoundTripCase{"Utf8Mark", "zz;1\r\naa;2\r\n", "UTF-8", Utf8Mark, ';', "C.UTF-8", "UTF-8",
                                   TEncodingSource::Mark},
                    TRoundTripCase{"Utf16LeCrLf", "name\tcity\r\n张三\t北京\r\nalice\t上海\r\n", "UTF-16LE",
                                   Utf16LeMark, '\t', "zh_CN.UTF-8", "UTF-16LE", TEncodingSource::Mark},
                    TRoundTripCase{"Utf16BeLf", "name;city\n张三;北京\nalice;上海\n𠀀;x\n", "UTF-16BE", Utf16BeMark,
                                   ';', "zh_CN.UTF-8", "UTF-16BE", TEncodingSource::Mark},
                    TRoundTripCase{"Ascii", "b;2\na;1\nB;3\n", "ASCII", "", ';', "en_US.UTF-8", "UTF-8",
                                   TEncodingSource::Locale},
                    // Without a mark, told by its NUL bytes before UTF-8 could take them.
                    TRoundTripCase{"Utf16LeWithoutMark", "name;city\nzoe;北京\nalice;12\n", "UTF-16LE", "", ';',
                                   "en_US.UTF-8", "UTF-16LE", TEncodingSource::Detected},
                    TRoundTripCase{"Utf16BeWithoutMark", "b\t2\r\na\t10\r\n", "UTF-16BE", "", '\t', "zh_CN.UTF-8",
                                   "UTF-16BE", TEncodingSource::Detected}),
    [](const auto& test) { return test.param.Name; });

// TEST does not use the parameterised fixture of the same name; the table's tests carry the
// Encodings prefix, which keeps the two suites apart.
TEST(EncodedFiles, TheMarkIsNoPartOfTheFirstField) {
  TTempDir dir;
  WriteFile(dir.File("in.txt"), Utf8Mark + "b;1\na;2\n"s);
  TTableDocument document;
  document.SetFileName(dir.File("in.txt"));
  ASSERT_EQ(document.LoadDocument().Status, TLoadStatus::Loaded);
  // A mark left in the text would make this field EF BB BF 62, which looks like b when printed but
  // compares unequal.
  EXPECT_STREQ(document.Field(0, 0), "b");
}

struct TBadCase {
  std::string Name;
  std::string Bytes;
  // The encoding asked for by name; empty leaves the loader to find one.
  std::string Named;
  char SplitChar;
  std::vector<std::string> Reason;  // what the reason must name
  friend void PrintTo(const TBadCase& c, std::ostream* out) { *out << c.Name; }
};

class BadEncodedFiles : public testing::TestWithParam<TBadCase> {};

// Loads one bad file under a fixed Chinese UTF-8 locale, so that files without a named encoding
// are judged the same way on every machine.
TEST_P(BadEncodedFiles, FailWithTheEncodingAndOffsetAndLoadNothing) {
  const TBadCase& c = GetParam();
  const TLocale locale("zh_CN.UTF-8");
  TTempDir dir;
  WriteFile(dir.File("in.txt"), c.Bytes);
  TTableDocument document;
  document.SetFileName(dir.File("in.txt"));
  document.SetLoadOptions({.SplitChar = c.SplitChar, .EncodingName = c.Named});

  const TLoadResult result = document.LoadDocument();

  EXPECT_EQ(result.Status, TLoadStatus::Failed);
  for (const std::string& part : c.Reason) EXPECT_NE(result.Reason.find(part), std::string::npos) << result.Reason;
  // The window words the failure from its detail, which must say as much.
  if (result.Reason.find("byte offset") != std::string::npos) {
    // The offset is held twice, as words in Reason and as a number in Detail; the two must agree.
    // Failures without an offset, such as an unknown encoding name, skip this check.
    EXPECT_EQ(result.Detail.Kind, TFailureKind::InvalidBytes);
    EXPECT_NE(result.Reason.find("byte offset " + std::to_string(result.Detail.ByteOffset)), std::string::npos);
  }
  // A failed load must leave no rows and no size behind, even when the bad byte comes after good
  // lines.
  EXPECT_EQ(document.RowCount(), 0);
  EXPECT_EQ(document.FileSize(), 0);
}

// Offsets count from the start of the file, mark included: FF FE, then a and ; at two bytes each,
// puts the lone half of b at 6. In the UTF-8 case with a mark, 3 mark bytes and the 4 of b;1 with
// its line break put FF at 7. Some literals are split after a hex escape because a following
// letter or digit such as a or 1 would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Failures, BadEncodedFiles,
    testing::Values(
        TBadCase{"Utf16OddLength", Utf16LeMark + "a\0;\0b"s, "", ';', {"UTF-16LE", "byte offset 6", "ends inside"}},
        TBadCase{"Utf16UnpairedSurrogate", Utf16BeMark + "\0a\xD8\x3D\0;\0b"s, "", ';', {"UTF-16BE", "byte offset 4"}},
        TBadCase{"Utf32Mark", "\xFF\xFE\0\0a\0\0\0"s, "", ';', {"UTF-32LE"}},
        TBadCase{"NamedGb18030Invalid", "ab;cd\n\x81\x30;x\n", "GB18030", ';', {"GB18030", "byte offset 6"}},
        TBadCase{"NamedShiftJisInvalid", "ab;\x82\n", "Shift_JIS", ';', {"Shift_JIS", "byte offset 3"}},
        TBadCase{"NamedUnknown", "a;b\n", "no-such-encoding", ';', {"no-such-encoding"}},
        TBadCase{"NonAsciiSeparatorInGb18030", "\xd5\xc5\xc8\xfd;1\n", "GB18030", '\xa1', {"separator", "ASCII"}},
        TBadCase{"NonAsciiSeparatorInUtf8", "b\xc2\xa7\xc3\xa9\n", "", '\xa7', {"0xA7", "UTF-8", "ASCII"}},
        TBadCase{"NonAsciiSeparatorAfterAUtf8Mark",
                 "\xef\xbb\xbf"
                 "b\xc2\xa7"
                 "1\n",
                 "",
                 '\xa7',
                 {"0xA7", "UTF-8"}},
        TBadCase{"NonAsciiSeparatorInUtf16", Utf16LeMark + "b\0;\0"s, "", '\xa7', {"0xA7", "UTF-16LE"}},
        // A damaged end does not make a file some other encoding's.
        TBadCase{"GbkCutInItsLastCharacter",
                 "\xd5\xc5\xc8\xfd;\xb1\xb1\xbe\xa9\n\xc0\xee\xcb\xc4;\xc9\xcf\xba",
                 "",
                 ';',
                 {"GB18030", "byte offset 17", "ends inside"}},
        TBadCase{"Utf8WithABadLastByte", "\xc3\x89t\xc3\xa9;1\nete;2\xff\n", "", ';', {"UTF-8", "byte offset 13"}},
        TBadCase{"Utf8MarkThenABadByte", Utf8Mark + "b;1\n\xff"s + "a;2\n", "", ';', {"UTF-8", "byte offset 7"}},
        TBadCase{"Utf16LeWithoutMarkCutShort",
                 "b\0;\0"s + "2\0\n\0a"s,
                 "",
                 ';',
                 {"UTF-16LE", "byte offset 8", "ends inside"}}),
    [](const auto& test) { return test.param.Name; });

struct TDecideCase {
  std::string Name;
  std::string Bytes;
  // Three strings: the encoding asked for, the locale's character set and the locale's language.
  // An empty first string, like auto, asks for a decision from the bytes and the locale.
  TEncodingRequest Request;
  std::string Encoding;
  TEncodingSource Source;
  // How many bytes at the start belong to the mark: 2 for marked UTF-16, 0 without one.
  std::size_t MarkLength;
  friend void PrintTo(const TDecideCase& c, std::ostream* out) { *out << c.Name; }
};

class DecideEncodingCases : public testing::TestWithParam<TDecideCase> {};

TEST_P(DecideEncodingCases, DecidesAsDocumented) {
  const TDecideCase& c = GetParam();
  // Works on bytes in memory, with no file and no change to LC_ALL, since the request carries the
  // locale's parts.
  const TEncodingDecision decision = DecideEncoding(c.Bytes, c.Request, ';');
  EXPECT_EQ(decision.Error, "");
  EXPECT_EQ(decision.Name, c.Encoding);
  EXPECT_EQ(EncodingSourceName(decision.Source), std::string(EncodingSourceName(c.Source)));
  EXPECT_EQ(decision.MarkLength, c.MarkLength);
}

// Not valid UTF-8: D5 opens a two-byte sequence and needs a byte from 80 to BF next, but C5
// follows. So a UTF-8 locale cannot claim the text and detection has to decide.
const std::string GbkNames = "\xd5\xc5\xc8\xfd;\xb1\xb1\xbe\xa9\n\xc0\xee\xcb\xc4;\xc9\xcf\xba\xa3\n";

// The western case turns on one pair of bytes. E9 65 and FC 72 could each be a GB18030 character,
// but E9 followed by the separator 3B cannot, so that reading is ruled out and windows-1252
// remains.
INSTANTIATE_TEST_SUITE_P(
    Decisions, DecideEncodingCases,
    testing::Values(
        TDecideCase{"NamedUtf16TakesItsMark",
                    Utf16LeMark + "a\0"s,
                    {"UTF-16", "UTF-8", "zh_CN"},
                    "UTF-16LE",
                    TEncodingSource::Named,
                    2},
        TDecideCase{"NamedUtf16WithoutMarkIsBigEndian",
                    "\0a"s,
                    {"UTF-16", "UTF-8", "zh_CN"},
                    "UTF-16BE",
                    TEncodingSource::Named,
                    0},
        TDecideCase{"NamedOutrightEvenForValidUtf8",
                    "abc\n",
                    {"windows-1252", "UTF-8", ""},
                    "windows-1252",
                    TEncodingSource::Named,
                    0},
        // NULs on neither side alone are no UTF-16.
        TDecideCase{
            "NulsAloneAreNoUtf16", "\0\0\0\0a\0\0b"s, {"", "UTF-8", "en_US"}, "UTF-8", TEncodingSource::Locale, 0},
        TDecideCase{"AutoIsTheDefault", "abc\n", {"auto", "UTF-8", ""}, "UTF-8", TEncodingSource::Locale, 0},
        TDecideCase{"AsciiIsValidInALegacyLocale", "abc\n", {"", "GBK", "zh_CN"}, "GBK", TEncodingSource::Locale, 0},
        TDecideCase{
            "GbkUnderAChineseLocale", GbkNames, {"", "UTF-8", "zh_CN"}, "GB18030", TEncodingSource::Detected, 0},
        // A western file that GB18030 cannot read stays western under zh_CN.
        TDecideCase{"WesternUnderAChineseLocale",
                    "Ren\xe9\x65;Z\xfcrich\ncaf\xe9;cr\xe8me\n",
                    {"", "UTF-8", "zh_CN"},
                    "windows-1252",
                    TEncodingSource::Detected,
                    0}),
    [](const auto& test) { return test.param.Name; });

// With the byte order in the encoding's name glibc writes no mark, which the cases without one
// rely on.
std::string Utf16Le(const std::string& text) { return Iconv(text, "UTF-8", "UTF-16LE"); }
std::string Utf16Be(const std::string& text) { return Iconv(text, "UTF-8", "UTF-16BE"); }

// Mark-less UTF-16 is told from what each reading gives; stray NULs in
// another encoding do not make a file UTF-16.
const TEncodingRequest ChineseUtf8Locale{"", "UTF-8", "zh_CN"};
// As UTF-16 every character here has a zero byte on the same side, the plainest sign of the byte
// order.
const std::string AsciiTable = "name;city\nzoe;paris\nal;rome\n";
// Only the separators and line breaks give zero bytes here; the Chinese characters have none, so
// the NULs are few and come late.
const std::string ChineseFirst = "张三;李四\n王五;赵六\n";
// U+4E00 is stored little-endian as 00 4E, so its zero lies on the opposite side from that of an
// ASCII character.
const std::string HighZeroFirst = "ab;c\n一;开\n";  // 一 is U+4E00, 开 U+5F00
// Each Chinese character here ends in 00, so a line holds as many zeros on one side as on the
// other: the first is 00 4E 3B 00 00 5F 0A 00 in little-endian. Counting NULs by side cannot
// settle the byte order.
const std::string HighZeroOnly = "一;开\n最;言\n退;需\n销;怀\n";
// The s suffix matters, as without it the string would stop at the first NUL, after two
// characters.
const std::string WithStrayNuls = "张三\0;北京\n李四;上\0海\n"s;
// A second table for the same test, kept apart by its prefix. In the last case little-endian gives
// the units 6261, 6300, 000A and 0A64, with a line break third; big-endian gives 6162, 0063, 0A00
// and 640A, with none.
INSTANTIATE_TEST_SUITE_P(
    MarklessUtf16, DecideEncodingCases,
    testing::Values(
        TDecideCase{"AsciiLe", Utf16Le(AsciiTable), ChineseUtf8Locale, "UTF-16LE", TEncodingSource::Detected, 0},
        TDecideCase{"AsciiBe", Utf16Be(AsciiTable), ChineseUtf8Locale, "UTF-16BE", TEncodingSource::Detected, 0},
        TDecideCase{"ChineseFirstLe", Utf16Le(ChineseFirst), ChineseUtf8Locale, "UTF-16LE", TEncodingSource::Detected,
                    0},
        TDecideCase{"ChineseFirstBe", Utf16Be(ChineseFirst), ChineseUtf8Locale, "UTF-16BE", TEncodingSource::Detected,
                    0},
        TDecideCase{"ChineseFirstLeUnderAGb18030Locale",
                    Utf16Le(ChineseFirst),
                    {"", "GB18030", "zh_CN"},
                    "UTF-16LE",
                    TEncodingSource::Detected,
                    0},
        TDecideCase{"ChineseCrLfLe", Utf16Le("姓名\t城市\r\n张三\t北京\r\n"), ChineseUtf8Locale, "UTF-16LE",
                    TEncodingSource::Detected, 0},
        TDecideCase{"SurrogatePairsBe", Utf16Be("𠀀;x\n张;𠀁\n"), ChineseUtf8Locale, "UTF-16BE",
                    TEncodingSource::Detected, 0},
        TDecideCase{"HighZeroFirstLe", Utf16Le(HighZeroFirst), ChineseUtf8Locale, "UTF-16LE", TEncodingSource::Detected,
                    0},
        TDecideCase{"HighZeroFirstBe", Utf16Be(HighZeroFirst), ChineseUtf8Locale, "UTF-16BE", TEncodingSource::Detected,
                    0},
        TDecideCase{"HighZeroOnlyLe", Utf16Le(HighZeroOnly), ChineseUtf8Locale, "UTF-16LE", TEncodingSource::Detected,
                    0},
        TDecideCase{"HighZeroOnlyBe", Utf16Be(HighZeroOnly), ChineseUtf8Locale, "UTF-16BE", TEncodingSource::Detected,
                    0},
        TDecideCase{"Utf8WithStrayNuls", "zz\0q\nab\nm\0m\n"s, ChineseUtf8Locale, "UTF-8", TEncodingSource::Locale, 0},
        TDecideCase{"ChineseUtf8WithStrayNuls", WithStrayNuls, ChineseUtf8Locale, "UTF-8", TEncodingSource::Locale, 0},
        TDecideCase{"GbkWithStrayNuls", Iconv(WithStrayNuls, "UTF-8", "GBK"), ChineseUtf8Locale, "GB18030",
                    TEncodingSource::Detected, 0},
        // NULs that only end lines lose no text read as they stand.
        TDecideCase{"NulsEndingLines", "zz\0\nab\0\nmm\0\n"s, ChineseUtf8Locale, "UTF-8", TEncodingSource::Locale, 0},
        // The ambiguous ones, as the README settles them: both byte orders
        // read as text and neither breaks a line, so little-endian...
        TDecideCase{"NoLineBreakEitherWay", "a\0b\0"s, ChineseUtf8Locale, "UTF-16LE", TEncodingSource::Detected, 0},
        // ... and bytes that lose text at a NUL, while UTF-16 reads as text.
        TDecideCase{"NulInsideALineAndUtf16Text", "ab\0c\n\0d\n"s, ChineseUtf8Locale, "UTF-16LE",
                    TEncodingSource::Detected, 0}),
    [](const auto& test) { return test.param.Name; });

// Large files are checked in shares side by side; what they find must be
// what one pass finds.
TEST(CheckText, ALargeFileGivesTheSameVerdictAsOnePass) {
  // Ten bytes a line, so the loop stops at the first multiple of ten that reaches 9 MiB, 9437190
  // bytes.
  const std::string line = "\xd5\xc5\xc8\xfd|\xb1\xb1\xbe\xa9\n";  // 张三|北京 in GBK
  std::string file;
  while (file.size() < (std::size_t{9} << 20)) file += line;
  const TTextCheck whole = CheckText(file, "GB18030", '|');
  EXPECT_TRUE(whole.Valid);
  EXPECT_TRUE(whole.SplitsBytewise);

  std::string bad = file;
  // The start of the seventh line from the end, plus 2, lands on C8, the first byte of a
  // character. FF cannot start one, so the reported offset must be this very byte, 9437122,
  // counted from the start of the file and not of a share.
  const std::size_t offset = bad.size() - 7 * line.size() + 2;
  bad[offset] = '\xff';
  const TTextCheck invalid = CheckText(bad, "GB18030", '|');
  EXPECT_FALSE(invalid.Valid);
  EXPECT_EQ(invalid.BadOffset, static_cast<std::int64_t>(offset));

  std::string cut = file;
  // Two bytes replace two, so the size and the other lines stay put. The text is still valid, but
  // the byte 7C now also occurs inside a character, so splitting at each such byte would cut it in
  // half.
  cut.replace(cut.size() - 3 * line.size(), 2, "\x96|");  // 東, whose second byte is the separator
  EXPECT_FALSE(CheckText(cut, "GB18030", '|').SplitsBytewise);
}

// A file too large to hold is checked and converted a block at a time: a
// character split between two blocks changes nothing.
struct TBlockCase {
  std::string Name;
  std::string Encoding;
  std::string Bytes;
  bool Valid;
  // Compared only when Valid is false; the valid cases simply put 0 here.
  std::int64_t BadOffset;
  friend void PrintTo(const TBlockCase& c, std::ostream* out) { *out << c.Name; }
};

class BlockCases : public testing::TestWithParam<TBlockCase> {};

TEST_P(BlockCases, BlocksOfAnySizeGiveWhatOnePassGives) {
  const TBlockCase& c = GetParam();
  // The single pass is the reference, and is itself held to the case's stated verdict before any
  // block is tried.
  const TTextCheck whole = CheckText(c.Bytes, c.Encoding, ';');
  ASSERT_EQ(whole.Valid, c.Valid);
  if (!c.Valid) {
    ASSERT_EQ(whole.BadOffset, c.BadOffset);
  }
  TUtf8Text utf8;
  // Both steps must succeed: the bytes convert to UTF-8, and that text converts back to the very
  // same bytes. Valid input can still fail the second step.
  const bool converts = ConvertToUtf8(c.Bytes, c.Encoding, utf8) &&
                        ConvertsBackExactly(std::string_view(utf8.Bytes.data(), utf8.Size), c.Encoding, c.Bytes);
  // Size 1 splits every character of more than one byte, 3 and 7 split at shifting places, and one
  // more than the length gives a single block.
  for (const std::size_t blockSize : {std::size_t{1}, std::size_t{3}, std::size_t{7}, c.Bytes.size() + 1}) {
    TTextChecker checker(c.Encoding, ';');
    TMemorySink sink;
    TUtf8Stream stream(c.Encoding, sink);
    TUtf8Stream::TResult result = TUtf8Stream::TResult::Converted;
    // The test for 0 gives even an empty text one block, so the stream would still be told of its
    // end. With the 8 bytes of the Gb18030 case and blocks of 3, the steps are 0, 3 and 6, and the
    // character in bytes 3 to 6 is split after its third byte.
    for (std::size_t at = 0; at < c.Bytes.size() || at == 0; at += blockSize) {
      const std::string_view block = std::string_view(c.Bytes).substr(at, blockSize);
      checker.Add(block);
      // The stream needs to know the last block: an unfinished character may be continued by a
      // later block, but at the end it is an error.
      const bool last = at + blockSize >= c.Bytes.size();
      // The stream gets nothing more once it has reported a failure, while the checker is given
      // every block.
      if (result == TUtf8Stream::TResult::Converted) result = stream.Put(block, last);
    }
    // Only here can the checker tell a character cut off by the end of the text from one split
    // between blocks.
    const TTextCheck check = checker.Finish();
    EXPECT_EQ(check.Valid, whole.Valid) << blockSize;
    EXPECT_EQ(check.BadOffset, whole.BadOffset) << blockSize;
    EXPECT_EQ(check.Truncated, whole.Truncated) << blockSize;
    EXPECT_EQ(check.SplitsBytewise, whole.SplitsBytewise) << blockSize;
    EXPECT_EQ(result == TUtf8Stream::TResult::Converted, converts) << blockSize;
    // After a failed conversion the sink may hold part of the text, so its bytes are compared only
    // on success.
    if (converts) {
      EXPECT_EQ(sink.Bytes, std::string(utf8.Bytes.data(), utf8.Size)) << blockSize;
    }
  }
}

// In the UTF-16BE case two whole characters fill bytes 0 to 3 and a lone 4E stands at 4, hence
// that offset.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockCases,
                         testing::Values(TBlockCase{"Utf16Le", "UTF-16LE",
                                                    Iconv("a;\xe5\x8c\x97\xf0\x9f\x98\x80\n", "UTF-8", "UTF-16LE"),
                                                    true, 0},
                                         TBlockCase{"Utf16BeCutShort", "UTF-16BE", "\0a\0;\x4e"s, false, 4},
                                         TBlockCase{"Gb18030", "GB18030", "\xd5\xc5;\x81\x30\x81\x30\n", true, 0},
                                         TBlockCase{"Gb18030BadByte", "GB18030", "\xd5\xc5;\xff\n", false, 3},
                                         TBlockCase{"Utf8", "UTF-8", "\xe5\x8c\x97;\xf0\x9f\x98\x80", true, 0},
                                         // Shift_JIS reads two byte sequences as the same character.
                                         TBlockCase{"ShiftJisNotExact", "Shift_JIS", "\x87\x90;\x81\xe0\n", true, 0}),
                         [](const auto& test) { return test.param.Name; });

TEST(IsValidUtf8, AgreesWithIcu) {
  // Pairs on both sides of UTF-8's limits: C1 BF and E0 9F BF are overlong, ED A0 80 is a
  // surrogate, F4 8F BF BF is the last code point and F4 90 80 80 lies beyond it. The strings with
  // 15 and 16 letters put a character across the first sixteen-byte step or right after it.
  const std::vector<std::string> tricky = {
      "",
      "abc",
      "\xc2\x80",
      "\xc1\xbf",
      "\xe0\x9f\xbf",
      "\xe0\xa0\x80",
      "\xed\x9f\xbf",
      "\xed\xa0\x80",
      "\xef\xbf\xbf",
      "\xf0\x8f\xbf\xbf",
      "\xf0\x90\x80\x80",
      "\xf4\x8f\xbf\xbf",
      "\xf4\x90\x80\x80",
      "\xf5\x80\x80\x80",
      "\x80",
      "\xe4\xb8",
      "abcdefghijklmnop\xe4\xb8",
      "abcdefghijklmno\xe4\xb8\xad",
      "\xff",
  };
  // No verdicts are written down; the two checks only have to agree, and the bytes are printed
  // when they do not.
  for (const std::string& bytes : tricky) {
    EXPECT_EQ(IsValidUtf8(bytes), CheckText(bytes, "UTF-8", ';').Valid) << testing::PrintToString(bytes);
  }
  // Random bytes from the ranges that matter, in runs long enough to cross
  // several sixteen-byte steps.
  std::mt19937 random(9);
  // Mostly the first and last bytes of the ranges that UTF-8 treats differently, where a wrong
  // bound would show. The generator above has a fixed seed, so a failure comes back on the next
  // run.
  const unsigned char pool[] = {'a',  ';',  0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0,
                                0xc2, 0xdf, 0xe0, 0xe4, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 100, 'x');
    // About one byte in three comes from the pool and the rest are a, which leaves stretches of
    // plain ASCII between the odd bytes. Lengths run from 0 to 99.
    for (char& byte : bytes) byte = static_cast<char>(random() % 3 == 0 ? pool[random() % sizeof pool] : 'a');
    ASSERT_EQ(IsValidUtf8(bytes), CheckText(bytes, "UTF-8", ';').Valid) << testing::PrintToString(bytes);
  }
}

TEST(EncodingSink, WritesTheMarkOnceBeforeEverything) {
  TMemorySink memory;
  const TSaveEncoding encoding{Utf16LeMark, "UTF-16LE"};
  TEncodingSink sink(memory, encoding);
  // Callers hand over UTF-8, and the sink converts it. Two writes show that the mark belongs to
  // the first alone.
  ASSERT_TRUE(sink.Write("a;", 2).Ok());
  ASSERT_TRUE(sink.Write("\xe4\xb8\xad\n", 4).Ok());
  // U+4E2D arrives as E4 B8 AD and is stored low byte first as 2D 4E. The literal is split after
  // FE because the a that follows would be read as another hex digit.
  EXPECT_EQ(memory.Bytes,
            "\xFF\xFE"
            "a\0;\0\x2d\x4e\n\0"s);
}

}  // namespace
}  // namespace lorvane
