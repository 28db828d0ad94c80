#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Common.h"
#include "document/FileText.h"
#include "document/LoadOptions.h"
#include "document/QuoteMode.h"
#include "document/QuotedFields.h"
#include "document/Separator.h"
#include "document/TextLoader.h"
#include "support/Progress.h"

namespace lorvane {

enum class TLoadStatus {
  NoFileName,  // no file was chosen yet; nothing changed
  Loaded,      // at least one row
  NoRows,      // the file is empty or holds only line breaks
  Failed,      // the file could not be opened or read, memory ran out, or a row is 4 GiB or longer
  Cancelled,   // the user stopped the load
};

// What a load came to; dropping it would lose a failure.
struct [[nodiscard]] TLoadResult {
  TLoadStatus Status = TLoadStatus::NoFileName;
  std::string Reason;                   // why, when Failed
  std::vector<std::int64_t> ColWidths;  // per column the longest field in bytes, when Loaded and measured
  // A malformed quoted field: why quotes were not read (Loaded, with Auto),
  // or why the file was refused (Failed, with On). Its offset counts bytes
  // of the file where the file's bytes are its text.
  TQuoteFault QuoteFault;
  // When Loaded as one column: a separator that would cut the file's first
  // rows into two or more columns each (see GuessSeparator).
  std::optional<char> SuggestedSeparator;
  TFailureDetail Detail;  // what Reason says, as values, when Failed
  // When Loaded: how many rows lost the text after a CR or NUL byte inside
  // a field, which the loader's rules drop (a file of CR line ends keeps
  // only its first row), so that the user can be told.
  std::int64_t RowsLosingText = 0;
};

// The one text file that is open: its bytes, cut in place into rows and
// fields, the order the rows are shown, sorted and saved in, the separator
// and the line break to write. It knows nothing of any window.
class TTableDocument {
 public:
  // The default separator, no file chosen, nothing loaded.
  TTableDocument();

  // Drops the loaded file. The separator and both file names stay.
  void ClearDocument();

  // Reads FileName() with SplitChar() and cuts it into rows, in the
  // encoding named by the load options or else decided from the bytes and
  // the locale (see DecideEncoding). Unless no file name is set, the
  // previous document is gone whatever the outcome, and every outcome but
  // Loaded leaves the document empty. Reports the Reading and Splitting
  // phases to `progress`, marks its read, decode and split steps there, and
  // stops when it is cancelled.
  TLoadResult LoadDocument(TProgress* progress = nullptr);

  // Takes over `size` bytes that SplitText or SplitLines has cut into
  // `text`'s rows, in file order, as a load leaves them: a file too large
  // for memory is sorted one such piece at a time.
  void AdoptRows(TLargeVector<char> bytes, std::int64_t size, TSplitText text);

  // Every option of the loads to come at once: the separator, the quotes,
  // the encoding (see TLoadOptions), the header row and the separator
  // guess; all but the encoding have a setter of their own below too.
  void SetLoadOptions(const TLoadOptions& options);

  char SplitChar() const { return FSplitChar; }
  void SetSplitChar(char splitChar) { FSplitChar = splitChar; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
  const std::string& SaveName() const { return FSaveName; }
  void SetSaveName(std::string saveName) { FSaveName = std::move(saveName); }

  // The loaded file's encoding; the locale's character set while nothing
  // is loaded, as a load takes it (UTF-8 where ICU does not know that one).
  const TDocumentEncoding& Encoding() const { return FEncoding; }

  // An open descriptor (standard input, say) that LoadDocument reads to its
  // end instead of opening FileName(), which then only names it; -1 (the
  // default) opens FileName().
  void SetInputDescriptor(int fd) { FInputDescriptor = fd; }
  // Whether the first row is a header that the sort leaves first; it stays
  // set across loads, like the separator.
  bool HasHeaderRow() const { return FHasHeaderRow; }
  void SetHeaderRow(bool hasHeaderRow) { FHasHeaderRow = hasHeaderRow; }
  // Whether each load first tries the separators of GuessSeparator, and
  // takes the one it finds in place of SplitChar().
  void SetGuessSeparator(bool guessSeparator) { FGuessSeparator = guessSeparator; }
  // Whether each load first looks, in the file's bytes, for a separator
  // that it plainly holds in place of SplitChar(), and takes it (see
  // PlainSeparator).
  void SetReadPlainSeparator(bool readPlainSeparator) { FReadPlainSeparator = readPlainSeparator; }
  // Whether loads measure each column's longest field for ColWidths (the
  // default); a reader that shows no columns spares that look at every field.
  void SetColumnWidths(TColumnWidths widths) { FColumnWidths = widths; }
  // Whether quoted fields are read (see TQuoteMode); it stays set across
  // loads, like the separator.
  TQuoteMode QuoteMode() const { return FQuoteMode; }
  void SetQuoteMode(TQuoteMode quoteMode) { FQuoteMode = quoteMode; }
  // Whether the loaded file's quoted fields were read as such.
  bool QuotesRead() const { return FQuotesRead; }
  // Whether the field at `column` of `row` was quoted in the file: its text
  // is then written quoted again.
  bool IsQuoted(const TOneRow* row, std::int64_t column) const {
    return !FQuotedFields.empty() && QuotedBit(FQuotedFields.data(), (row - FRows.data()) * FColCount + column);
  }
  bool HasQuotedFields() const { return !FQuotedFields.empty(); }

  const std::string& LineBreak() const { return FLineBreak; }
  // Bytes of loaded text: the file less any byte-order mark, or its UTF-8
  // form where it was converted.
  std::int64_t FileSize() const { return FFileSize; }
  // The rows shown, sorted and saved: those loaded, less any that a sort
  // dropped as repeated (see SortRowOrder); 0 while no document is loaded.
  std::int64_t RowCount() const { return FRowCount; }
  std::int64_t ColCount() const { return FColCount; }

  // The rows in display order. A sort reorders them in place; what changes
  // their number goes through SetRowOrder or KeepFirstRows, which count them.
  TRowOrder& RowOrder() { return FRowOrder; }
  const TRowOrder& RowOrder() const { return FRowOrder; }
  // Puts `order`, rows of this document, in place of the row order, and
  // hands back the order it replaces, for keeping without a copy.
  TRowOrder SetRowOrder(TRowOrder order);
  // Drops the rows of the row order from place `count` on.
  void KeepFirstRows(std::size_t count);
  // The rows in file order.
  const TRowTable& Rows() const { return FRows; }

  // How many line breaks (LF) the loaded text has before the row at place
  // `row` of Rows() begins, or with Rows().size() in all: each row before it
  // ended at one, which the cut made a NUL, and blank lines and quoted
  // fields keep theirs. A row's line in the file is one more. Counts the
  // text before it, so it suits a row or two.
  std::int64_t LineBreaksBefore(std::size_t row) const;

  // The NUL-terminated texts of the columns of `row`, one of Rows().
  TRowFields Fields(const TOneRow* row) const { return FRows.Fields(row); }
  // The NUL-terminated text of `column` in the row shown at `position`.
  const char* Field(std::int64_t position, std::int64_t column) const {
    return Fields(FRowOrder[static_cast<std::size_t>(position)])[column];
  }

 private:
  TLoadResult Parse(TProgress* progress);

  char FSplitChar = DefaultSeparator;
  std::string FLineBreak;
  TLargeVector<char> FBuffer;
  std::int64_t FFileSize = 0;
  TRowTable FRows;
  TRowOrder FRowOrder;
  std::int64_t FRowCount = 0;  // the rows in FRowOrder
  std::int64_t FColCount = 0;
  std::string FFileName;
  std::string FSaveName;
  std::string FEncodingName;
  TDocumentEncoding FEncoding;
  int FInputDescriptor = -1;
  bool FHasHeaderRow = false;
  TQuoteMode FQuoteMode = TQuoteMode::Auto;
  bool FGuessSeparator = false;
  bool FReadPlainSeparator = false;
  TColumnWidths FColumnWidths = TColumnWidths::Measured;
  bool FQuotesRead = false;
  TLargeVector<std::uint64_t> FQuotedFields;
};

}  // namespace lorvane
