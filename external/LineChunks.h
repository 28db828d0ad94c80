#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/TableDocument.h"
#include "encoding/TextEncoding.h"
#include "external/RunText.h"
#include "io/UniqueFd.h"
#include "support/IoStatus.h"
#include "support/Progress.h"

namespace lorvane {

// What a piece of the file may cost in memory once it is loaded and sorted:
// each byte of it PerByte bytes, each row PerRow bytes and each field
// PerField more, all told no more than Bytes. A single line that alone
// costs more is still taken whole.
struct TChunkBudget {
  std::uint64_t Bytes = 0;
  double PerByte = 1;
  std::uint64_t PerRow = 0;
  std::uint64_t PerField = 0;
};

// A regular file read as pieces of whole lines, each cut into rows exactly
// as loading the whole file would cut them: the line break and the column
// count come from the start of the file, and the line breaks before its
// first text, blank lines and what follows its last line are dropped
// wherever the pieces fall.
class TLineChunks {
 public:
  // Pieces are cut from the file's text as a load makes it (see
  // TRunText): `encoding` is what the load is asked, and a copy converted
  // to UTF-8, where one is needed, goes in `temporaryFolder`. With
  // `guessSeparator`, the separator is guessed from the text's start as a
  // load guesses it, `splitChar` failing that.
  TLineChunks(std::string path, char splitChar, TEncodingRequest encoding, TQuoteMode quotes = TQuoteMode::Off,
              std::string temporaryFolder = {}, bool guessSeparator = false)
      : FPath(std::move(path)),
        FSplitChar(splitChar),
        FEncoding(std::move(encoding)),
        FQuoteMode(quotes),
        FFolder(std::move(temporaryFolder)),
        FGuessSeparator(guessSeparator) {}

  // Opens the file, decides its encoding and makes its text (which reads
  // it through at least once), guesses the separator where asked, decides
  // whether its quoted fields are read (which reads the text through once,
  // where they may be) and reads as far as its line break is decided. With
  // On, a malformed quoted field refuses the file.
  TIoStatus Open();
  // Whether Open failed to make or write the converted copy, rather than
  // to read the file.
  bool TemporaryFault() const { return FTemporaryFault; }

  // Loads the next piece into `document` (its rows in file order) and sets
  // `got`; `got` false means the file is used up. A piece may hold no rows
  // when all its lines are blank.
  // Marks the read, decode and split of the piece in `steps`, when given.
  TIoStatus Next(const TChunkBudget& budget, TTableDocument& document, bool& got, TProgress* steps = nullptr);

  // The size of the file's text, once it is open; progress counts in it.
  std::int64_t FileSize() const { return FFileSize; }
  // How far into the text reading has got.
  std::int64_t BytesRead() const { return FOffset; }
  // The line breaks at the text's start that no piece holds, as they lead no row.
  std::int64_t LineBreaksSkipped() const { return FLineBreaksSkipped; }
  // Whether the last piece reached the end of the file.
  bool Exhausted() const { return FDone; }
  // The file's column count, once the first piece with a row is loaded.
  std::int64_t ColCount() const { return FColCount; }
  // Whether quoted fields are read, once the file is open.
  bool QuotesRead() const { return FQuotesRead; }
  // Why Auto does not read quotes, once the file is open.
  const TQuoteFault& QuoteFault() const { return FQuoteFault; }
  // Rows of the pieces so far that lost text after a CR or NUL byte (see
  // TSplitText).
  std::int64_t RowsLosingText() const { return FRowsLosingText; }
  // The separator the text is cut at, once the file is open.
  char SplitChar() const { return FSplitChar; }
  // The file's encoding, and how its texts are held and written, once it is open.
  const TDocumentEncoding& Encoding() const { return FText.Encoding; }

 private:
  struct TCut {
    std::int64_t End = -1;  // -1 when no line ends in the bytes yet
    double Cost = 0;        // of the piece up to End, by the budget's measure
  };
  // Where the piece in `bytes[0, used)` from `start` ends: the LF of the
  // last line within the budget, or `used` when the file ends there.
  TCut CutPoint(const char* bytes, std::size_t start, std::size_t used, bool atEnd, const TChunkBudget& budget) const;
  // Where the first record from offset `from` of the text ends: the offset
  // of its LF, or the text's size where it runs to the end.
  TIoStatus FirstRecordEnd(std::int64_t from, std::int64_t& end) const;
  // Reads the whole file through the record scanner: FReadQuotes and the
  // fault, if any.
  TIoStatus CheckQuotes();
  // Reads the text from `offset` as ReadAt reads a file.
  TIoStatus ReadText(std::int64_t offset, char* into, std::size_t size, std::size_t& got) const;
  // Keeps the text's first bytes, from which the separator is guessed and
  // where the line break is looked for first.
  TIoStatus ReadFileStart();
  TIoStatus DecideLineBreak();

  std::string FPath;
  char FSplitChar;
  TEncodingRequest FEncoding;
  TQuoteMode FQuoteMode;
  std::string FFolder;
  bool FGuessSeparator;
  TRunText FText;
  bool FTemporaryFault = false;
  bool FReadQuotes = false;  // records are cut as quoted text
  bool FQuotesRead = false;  // as the loader would say of the whole file
  TQuoteFault FQuoteFault;
  TUniqueFd FFd;
  std::int64_t FFileSize = 0;
  std::int64_t FOffset = 0;
  std::string FLineBreak;
  std::int64_t FColCount = 0;
  bool FTextStarted = false;
  std::int64_t FLineBreaksSkipped = 0;
  bool FDone = false;
  std::int64_t FRowsLosingText = 0;
  std::string FFileStart;
  std::vector<char> FCarry;   // read, but beyond the last piece
  std::size_t FNextRead = 0;  // how much the next piece reads, from what the last one cost
};

}  // namespace lorvane
