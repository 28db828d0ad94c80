#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/TableDocument.h"
#include "encoding/TextEncoding.h"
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
  // Pieces are read as the bytes they hold; `encoding` says what loading
  // the whole file would decide, and each piece must be valid as it stands
  // in the locale's character set, or the file is refused.
  TLineChunks(std::string path, char splitChar, TEncodingRequest encoding, TQuoteMode quotes = TQuoteMode::Off)
      : FPath(std::move(path)), FSplitChar(splitChar), FEncoding(std::move(encoding)), FQuoteMode(quotes) {}

  // Opens the file, decides whether its quoted fields are read (which reads
  // it through once, where they may be) and reads as far as its line break
  // is decided. With On, a malformed quoted field refuses the file.
  TIoStatus Open();

  // Loads the next piece into `document` (its rows in file order) and sets
  // `got`; `got` false means the file is used up. A piece may hold no rows
  // when all its lines are blank.
  // Marks the read, decode and split of the piece in `steps`, when given.
  TIoStatus Next(const TChunkBudget& budget, TTableDocument& document, bool& got, TProgress* steps = nullptr);

  std::int64_t FileSize() const { return FFileSize; }
  // How far into the file reading has got.
  std::int64_t BytesRead() const { return FOffset; }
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
  // The encoding the file is read in (the locale's character set, by its
  // standard name), once the first piece with text is loaded.
  const std::string& EncodingName() const { return FEncodingName; }

 private:
  struct TCut {
    std::int64_t End = -1;  // -1 when no line ends in the bytes yet
    double Cost = 0;        // of the piece up to End, by the budget's measure
  };
  // Where the piece in `bytes[0, used)` from `start` ends: the LF of the
  // last line within the budget, or `used` when the file ends there.
  TCut CutPoint(const char* bytes, std::size_t start, std::size_t used, bool atEnd, const TChunkBudget& budget) const;
  // Reads the whole file through the record scanner: FReadQuotes and the
  // fault, if any.
  TIoStatus CheckQuotes();
  // Keeps the file's first bytes, from which loading decides what its
  // bytes alone leave open (see DecideEncoding), and where the line break
  // is looked for first.
  TIoStatus ReadFileStart();
  TIoStatus DecideLineBreak();

  std::string FPath;
  char FSplitChar;
  TEncodingRequest FEncoding;
  TQuoteMode FQuoteMode;
  bool FReadQuotes = false;  // records are cut as quoted text
  bool FQuotesRead = false;  // as the loader would say of the whole file
  TQuoteFault FQuoteFault;
  TUniqueFd FFd;
  std::int64_t FFileSize = 0;
  std::int64_t FOffset = 0;
  std::string FLineBreak;
  std::int64_t FColCount = 0;
  bool FTextStarted = false;
  bool FDone = false;
  std::int64_t FRowsLosingText = 0;
  std::string FEncodingName;
  std::string FFileStart;
  std::vector<char> FCarry;   // read, but beyond the last piece
  std::size_t FNextRead = 0;  // how much the next piece reads, from what the last one cost
};

}  // namespace lorvane
