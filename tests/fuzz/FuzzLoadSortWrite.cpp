// libFuzzer target: loads any bytes as a file, sorts them by up to three keys
// and writes them to memory, checking what must hold for every input; sorts
// the same file in pieces through temporary runs on a tiny memory budget
// and checks that it writes the same bytes.
//
// Input layout: byte 0 picks the separator, byte 1 the locale (bit 7),
// whether quoted fields must be read (bit 6; else they are where well
// formed), a header row (bit 5), blindness to case and width (bit 4), a
// check of the order (bit 3), in Chinese the national stroke order instead
// of pinyin (bit 2) and the number of keys (bits 0 and 1), byte
// 2 the file's encoding (bits 0 to 3) and the memory budget of the sort
// through runs (bits 4 to 7), then one byte per key (column, kind in bits 4
// to 6, direction in bit 7); the rest is the file's text.

#include <sys/mman.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "MemorySink.h"
#include "document/TableDocument.h"
#include "encoding/LocaleEnvironment.h"
#include "encoding/TextCheck.h"
#include "encoding/TextEncoding.h"
#include "encoding/Utf8Check.h"
#include "external/Disorder.h"
#include "external/ExternalSort.h"
#include "output/ResultWriter.h"
#include "sort/KeyOrder.h"
#include "sort/RankTupleSort.h"
#include "sort/RowSort.h"
#include "sort/SortCheck.h"

namespace {

using namespace lorvane;
using test::TMemorySink;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Bytes as a file kept in memory, under a path for as long as it lives.
class TMemoryFile {
 public:
  explicit TMemoryFile(const std::string& bytes) : FFd(::memfd_create("lorvane-fuzz", MFD_CLOEXEC)) {
    Check(FFd >= 0, "memfd_create");
    Check(::write(FFd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write to memfd");
  }
  ~TMemoryFile() { ::close(FFd); }
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;

  std::string Path() const { return "/proc/self/fd/" + std::to_string(FFd); }

 private:
  int FFd;
};

// Loads `bytes` as a file with `options`.
TLoadStatus Load(TTableDocument& document, const std::string& bytes, const TLoadOptions& options) {
  const TMemoryFile file(bytes);
  document.SetLoadOptions(options);
  document.SetFileName(file.Path());
  return document.LoadDocument().Status;
}

std::string Written(const TTableDocument& document) {
  TMemorySink sink;
  Check(WriteRows(document, sink).Ok(), "writing to memory");
  return sink.Bytes;
}

// `text` as the document's file holds it: its mark, then the text in the
// file's own encoding.
std::string InFileEncoding(const TTableDocument& document, const std::string& text) {
  TMemorySink sink;
  TEncodingSink encoded(sink, document.Encoding().Save);
  Check(encoded.Write(text.data(), text.size()).Ok(), "encoding the rows");
  return sink.Bytes;
}

// `text` taken as UTF-8 (stray bytes become substitutes) in `encoding`.
std::string Converted(const std::string& text, const char* encoding) {
  UErrorCode error = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 16, '\0');
  const int32_t length = ucnv_convert(encoding, "UTF-8", out.data(), static_cast<int32_t>(out.size()), text.data(),
                                      static_cast<int32_t>(text.size()), &error);
  out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
  return out;
}

// How the fuzzer's text becomes a file, and the encoding named for it
// (empty: decided from the bytes).
struct TFileForm {
  std::string File;
  std::string Named;
  std::string Text;  // what the file was made of
};

TFileForm MakeFile(const std::string& text, unsigned form) {
  switch (form) {
    case 1: return {"\xEF\xBB\xBF" + text, "", text};
    case 2: return {"\xFF\xFE" + Converted(text, "UTF-16LE"), "", text};
    case 3: return {"\xFE\xFF" + Converted(text, "UTF-16BE"), "", text};
    case 4: return {Converted(text, "GBK"), "", text};
    case 5: return {text, "GB18030", text};
    case 6: return {text, "Shift_JIS", text};
    case 7: return {Converted(text, "Big5"), "Big5", text};
    case 8: return {Converted(text, "UTF-16LE"), "", text};
    case 9: return {Converted(text, "UTF-16BE"), "", text};
    case 10: return {Converted(text, "windows-1252"), "", text};
    case 11: return {Converted(text, "Big5"), "", text};
    case 12: return {Converted(text, "Shift_JIS"), "Shift_JIS", text};
    case 13: return {Converted(text, "GB18030"), "", text};
    case 14: return {"\xFF\xFE" + Converted(text, "UTF-16LE"), "UTF-16", text};
    default: return {text, "", text};
  }
}

// One row as it is written: fields joined by the separator, a quoted one
// quoted again with its quotes doubled, then the break.
std::string RowText(const TTableDocument& document, const TOneRow* row) {
  std::string text;
  for (std::int64_t column = 0; column < document.ColCount(); ++column) {
    if (column > 0 && document.SplitChar() != '\0') text += document.SplitChar();
    const std::string field = document.Fields(row)[column];
    if (!document.IsQuoted(row, column)) {
      text += field;
      continue;
    }
    text += '"';
    for (const char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text + document.LineBreak();
}

// Opening a collator takes far longer than one run: one per collation, code
// page and blindness to case and width (-f).
const TCollator& CollatorFor(const std::string& collation, bool ignoreCase, const std::string& codePage) {
  static std::map<std::tuple<std::string, bool, std::string>, TCollator> collators;
  const auto key = std::make_tuple(collation, ignoreCase, codePage);
  auto found = collators.find(key);
  if (found == collators.end()) {
    const TCollator collator(collation, TCodePage(codePage));
    found = collators.emplace(key, ignoreCase ? collator.WithoutCaseOrWidth() : collator).first;
  }
  return found->second;
}

// Budgets for the sort through temporary runs: from one row a piece to
// pieces of a few kilobytes, and no smallest piece.
std::uint64_t TinyBudget(std::uint8_t drawn) { return std::uint64_t{1} << (drawn >> 4); }

constexpr char Separators[] = {';', ',', '\t', ' ', '\0', '|', 'a', '\r', '\n', '"'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char splitChar = (data[0] & 0x80) ? static_cast<char>(data[0] & 0x7F) : Separators[data[0] % sizeof Separators];
  const bool chinese = (data[1] & 0x80) != 0;
  const bool header = (data[1] & 0x20) != 0;
  const std::string collation = !chinese ? "" : (data[1] & 0x04) != 0 ? "zh@collation=gbstroke" : "zh_CN";
  const TQuoteMode quotes = (data[1] & 0x40) != 0 ? TQuoteMode::On : TQuoteMode::Auto;
  const bool ignoreCase = (data[1] & 0x10) != 0;
  const bool check = (data[1] & 0x08) != 0;
  const std::size_t keyCount = std::min<std::size_t>(data[1] % 4, size - 3);
  const std::uint8_t* keyBytes = data + 3;
  const TFileForm form =
      MakeFile(std::string(reinterpret_cast<const char*>(data + 3 + keyCount), size - 3 - keyCount), data[2] & 15);
  // The loader reads the locale's character set and language.
  ::setenv("LC_ALL", chinese ? "zh_CN.UTF-8" : "en_US.UTF-8", 1);

  const TLoadOptions options{
      .SplitChar = splitChar, .Quotes = quotes, .EncodingName = form.Named, .HasHeaderRow = header};
  TTableDocument document;
  if (Load(document, form.File, options) != TLoadStatus::Loaded) {
    Check(document.RowCount() == 0 && document.ColCount() == 0, "a failed load leaves the document empty");
    return 0;
  }
  const TDocumentEncoding& encoding = document.Encoding();
  // Where the whole file decoded, rows and fields were cut between
  // characters: every text decodes on its own.
  if (encoding.Source != TEncodingSource::Locale && encoding.Name != "UTF-8") {
    for (const TOneRow& row : document.Rows()) {
      for (std::int64_t column = 0; column < document.ColCount(); ++column) {
        Check(CheckText(document.Fields(&row)[column], encoding.TextCodePage, '\0').Valid,
              "every field is whole characters");
      }
    }
  }
  const std::int64_t rows = document.RowCount();
  const std::int64_t columns = document.ColCount();

  std::vector<TSortKey> keys;
  std::vector<bool> used(static_cast<std::size_t>(columns), false);
  for (std::size_t k = 0; k < keyCount; ++k) {
    const auto column = static_cast<std::int32_t>((keyBytes[k] & 0x7F) % columns);
    if (used[static_cast<std::size_t>(column)]) continue;
    used[static_cast<std::size_t>(column)] = true;
    const TKeyKind kinds[] = {TKeyKind::Text, TKeyKind::Number,  TKeyKind::Natural, TKeyKind::Date,
                              TKeyKind::Text, TKeyKind::DateDmy, TKeyKind::DateMdy, TKeyKind::Name};
    keys.push_back(TSortKey{column, (keyBytes[k] & 0x80) == 0, kinds[(keyBytes[k] >> 4) & 7]});
  }
  const TCollator& collator = CollatorFor(collation, ignoreCase, encoding.TextCodePage);
  std::vector<TKeyOrder> orders;
  for (const TSortKey& key : keys) orders.emplace_back(key, collator);
  const std::string unsorted = Written(document);
  const TRowOrder loaded = document.RowOrder();
  SortRowOrder(document, keys, collator);
  const std::string sorted = Written(document);

  // One sort over every key's ranks gives the order of the passes, also
  // with its tuples of ranks made dense after each key.
  const TRowOrder byPasses = document.RowOrder();
  for (const unsigned narrowBits : {TupleNarrowBits, 1u}) {
    document.SetRowOrder(loaded);
    SortRowOrderAtOnce(document, keys, collator, nullptr, narrowBits);
    Check(document.RowOrder() == byPasses, "one sort over every key orders the rows as one pass per key does");
  }

  // The output rows are exactly the loaded rows, in some order.
  std::map<std::string, int> expected;
  for (const TOneRow& row : document.Rows()) ++expected[RowText(document, &row)];
  std::map<std::string, int> actual;
  for (const TOneRow* row : document.RowOrder()) ++actual[RowText(document, row)];
  Check(expected == actual, "the sorted rows are a permutation of the loaded rows");
  Check(unsorted.size() == sorted.size(), "sorting does not change the output's size");
  std::string joined;
  for (const TOneRow* row : document.RowOrder()) joined += RowText(document, row);
  Check(InFileEncoding(document, joined) == sorted, "the output is the rows in the row order, in the file's encoding");

  // Where no CR or NUL drops text, a record with all its fields comes out
  // whole: its bytes as they stood in the file, quoted fields and all.
  if (form.File == form.Text && encoding.Save.Mark.empty() &&
      form.File.find_first_of(std::string("\r\0", 2)) == std::string::npos) {
    for (const TOneRow* row : document.RowOrder()) {
      bool complete = true;
      for (std::int64_t column = 0; column < columns; ++column)
        complete = complete && document.Fields(row)[column] != EmptyField;
      std::string record = RowText(document, row);
      record.resize(record.size() - document.LineBreak().size());
      Check(!complete || form.File.find(InFileEncoding(document, record)) != std::string::npos,
            "a record comes out whole");
    }
  }

  // A header row stays first; after it, adjacent rows are in order under
  // the keys, and rows equal on every key keep their file order.
  const TOneRow* first = document.Rows().data();
  Check(!header || rows == 0 || document.RowOrder()[0] == first, "a header row stays first");
  for (std::int64_t i = header ? 1 : 0; i + 1 < rows; ++i) {
    const TOneRow* a = document.RowOrder()[static_cast<std::size_t>(i)];
    const TOneRow* b = document.RowOrder()[static_cast<std::size_t>(i + 1)];
    int verdict = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const int c = orders[k].Compare(document.Fields(a)[keys[k].Column], document.Fields(b)[keys[k].Column]);
      if (c != 0) {
        verdict = keys[k].Ascending ? c : -c;
        break;
      }
    }
    Check(verdict < 0 || (verdict == 0 && a - first < b - first), "adjacent rows in key order, ties stable");
  }

  // The file sorted in pieces through temporary runs, read as the document
  // was, with a budget of a few kilobytes (down to one row a piece).
  const auto throughRuns = [&](const std::string& file, const TLoadOptions& load, bool unique, bool checkOnly,
                               TMemorySink& merged) {
    const TMemoryFile input(file);
    const TExternalSortJob job{.InputPath = input.Path(),
                               .Load = load,
                               .Keys = keys,
                               .MemoryBytes = TinyBudget(data[2]),
                               .SmallestPieceBytes = 0,
                               .TemporaryFolder = "/tmp",
                               .Unique = unique,
                               .CheckOnly = checkOnly};
    return SortExternally(
        job, [&](const TCodePage& codePage) { return CollatorFor(collation, ignoreCase, codePage.Name()); }, merged);
  };
  const auto sortThroughRuns = [&](bool unique, TMemorySink& merged) {
    return throughRuns(form.File, options, unique, false, merged);
  };

  // Sorted through temporary runs, the file gives the same bytes.
  {
    TMemorySink merged;
    const TExternalResult result = sortThroughRuns(false, merged);
    Check(result.Failure == TExternalFailure::None, "the sort through temporary runs sorts what loads in memory");
    Check(merged.Bytes == sorted, "the sort through temporary runs writes what the sort in memory writes");
  }

  // Dropping repeated rows keeps, of each group of rows equal on every key
  // (every column where there are no keys), the first in the file, by
  // every way of sorting, in memory and through runs. Whether it is tried
  // follows from the input's length, which mutations change.
  if (size % 2 == 0) {
    // Equal texts are the same text (with -f, but for case and width).
    const TCollator duplicates = collator.ForDuplicates();
    const std::vector<TSortKey> uniqueKeys = KeysOfSort(keys, true, document.ColCount());
    std::vector<TKeyOrder> uniqueOrders;
    for (const TSortKey& key : uniqueKeys) uniqueOrders.emplace_back(key, duplicates);
    document.SetRowOrder(loaded);
    SortRowOrder(document, uniqueKeys, duplicates);
    TRowOrder model;
    for (TOneRow* row : document.RowOrder()) {
      const bool repeats =
          model.size() > (header ? 1u : 0u) &&
          std::all_of(uniqueOrders.begin(), uniqueOrders.end(), [&](const TKeyOrder& order) {
            const std::int32_t column = order.Key().Column;
            return order.Compare(document.Fields(model.back())[column], document.Fields(row)[column]) == 0;
          });
      if (!repeats) model.push_back(row);
    }
    document.SetRowOrder(loaded);
    SortRowOrder(document, keys, collator, nullptr, true);
    Check(document.RowOrder() == model, "one pass per key keeps the first of each group of equal rows");
    for (const unsigned narrowBits : {TupleNarrowBits, 1u}) {
      document.SetRowOrder(loaded);
      SortRowOrderAtOnce(document, keys, collator, nullptr, narrowBits, true);
      Check(document.RowOrder() == model, "one sort over every key keeps the first of each group of equal rows");
      Check(document.RowCount() == static_cast<std::int64_t>(model.size()), "the row count is the rows kept");
    }
    const std::string unique = Written(document);
    TMemorySink merged;
    const TExternalResult result = sortThroughRuns(true, merged);
    if (result.Failure == TExternalFailure::None) {
      Check(merged.Bytes == unique, "the sort through temporary runs drops the rows the sort in memory drops");
      Check(result.RowsDropped == rows - static_cast<std::int64_t>(model.size()),
            "the sort through temporary runs counts the rows it drops");
    }
    document.SetRowOrder(byPasses);
  }

  // A check of the file's order names the same row, or none, in memory and
  // through runs, with -u and without; the sorted rows are in order.
  if (check) {
    for (const bool unique : {false, true}) {
      const std::vector<TSortKey> checkKeys = KeysOfSort(keys, unique, document.ColCount());
      TRowOrder order = loaded;
      const std::span<TOneRow*> part = RowsToSort(document, order);
      const std::optional<std::size_t> place = FirstDisorder(document.Rows(), part, checkKeys, collator, unique);
      TMemorySink nowhere;
      const TExternalResult result = throughRuns(form.File, options, unique, true, nowhere);
      if (result.Failure != TExternalFailure::None) continue;
      Check(result.Disorder.has_value() == place.has_value(), "a check finds a disorder alike in memory and in runs");
      if (place && result.Disorder) {
        document.SetRowOrder(loaded);
        const TDisorder inMemory =
            DisorderAt(document, *place + (order.size() - part.size()), 0, TCodePage(encoding.TextCodePage));
        Check(result.Disorder->Line == inMemory.Line && result.Disorder->Row == inMemory.Row,
              "a check names the same row in memory and through runs");
      }
    }
    document.SetRowOrder(byPasses);
    Check(!FirstDisorder(document.Rows(), RowsToSort(document, document.RowOrder()), keys, collator, false),
          "the sorted rows check as in order");
  }

  // Sorting again changes nothing.
  SortRowOrder(document, keys, collator);
  Check(Written(document) == sorted, "sorting twice gives the same output");

  // Loading the output gives the same rows back, where the output can say
  // so: a row that writes as an empty line is a blank line to the loader,
  // and a first row with extra separators in its last field gives the
  // reloaded file more columns.
  const TOneRow* top = document.RowOrder().front();
  const bool topHasSurplus =
      splitChar != '\0' && std::string(document.Fields(top)[columns - 1]).find(splitChar) != std::string::npos;
  bool emptyLine = false;
  for (const TOneRow* row : document.RowOrder())
    emptyLine = emptyLine || RowText(document, row) == document.LineBreak();
  // Only a mark or a name decides the output's encoding the same way
  // whatever its rows' order.
  const bool sameEncoding = encoding.Source == TEncodingSource::Mark || encoding.Source == TEncodingSource::Named ||
                            (encoding.Source == TEncodingSource::Locale && IsValidUtf8(form.File));
  // A first row that starts with U+FEFF, from a file without a mark, writes
  // an output that does start with one: read back, it is the mark.
  const bool gainsMark = encoding.Source != TEncodingSource::Mark && encoding.Source != TEncodingSource::Named &&
                         DecideEncoding(sorted, {}, splitChar).Source == TEncodingSource::Mark;
  // A NUL inside quotes ends a field's text there, and the quotes that
  // close it are lost with the rest.
  const bool nulInQuotes = document.QuotesRead() && form.Text.find('\0') != std::string::npos;
  // Under a named UTF-16, a file that starts like a UTF-32 mark is read as
  // mark-less big-endian, and its output may start with a UTF-16 mark.
  const bool namedAlike =
      encoding.Source != TEncodingSource::Named ||
      DecideEncoding(sorted, {form.Named, CodePageName(), CharacterLocaleName()}, splitChar).Name == encoding.Name;
  if (!topHasSurplus && !emptyLine && sameEncoding && !gainsMark && !nulInQuotes && namedAlike) {
    TTableDocument reloaded;
    const TLoadOptions sortedOptions{.SplitChar = splitChar,
                                     .Quotes = document.QuotesRead() ? TQuoteMode::On : TQuoteMode::Off,
                                     .EncodingName = form.Named};
    Check(Load(reloaded, sorted, sortedOptions) == TLoadStatus::Loaded, "the output loads");
    Check(reloaded.RowCount() == rows && reloaded.ColCount() == columns, "the output has the same shape");
    Check(reloaded.LineBreak() == document.LineBreak(), "the output keeps the line break");
    Check(Written(reloaded) == sorted, "the output loads back to the same rows");
    if (check) {
      TLoadOptions checked = sortedOptions;
      checked.HasHeaderRow = header;
      TMemorySink nowhere;
      const TExternalResult result = throughRuns(sorted, checked, false, true, nowhere);
      Check(result.Failure != TExternalFailure::None || !result.Disorder, "the output checks as in order through runs");
    }
  }
  return 0;
}
