#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collation/Collator.h"
#include "document/QuoteMode.h"
#include "document/Separator.h"
#include "encoding/TextEncoding.h"
#include "io/OutputSink.h"
#include "sort/SortKey.h"
#include "support/IoStatus.h"
#include "support/Progress.h"

namespace lorvane {

// Sorting a file larger than the memory it may use: the file is sorted one
// piece at a time into runs on disk, which are then merged.
struct TExternalSortJob {
  std::string InputPath;
  char SplitChar = DefaultSeparator;
  // Most significant first; none with Unique: every column in turn (see KeysOfSort).
  std::vector<TSortKey> Keys;
  bool HasHeader = false;  // the first row is taken out before the sort and written first
  std::uint64_t MemoryBytes = 0;
  std::string TemporaryFolder;
  // Only a file that loading would read as the bytes it holds, in the
  // locale's character set, is sorted in pieces; any other is refused.
  TEncodingRequest Encoding;
  TQuoteMode Quotes = TQuoteMode::Auto;
  bool Unique = false;     // of rows equal on every key only the first in the file is written
  bool CheckOnly = false;  // nothing is written: only where the file breaks the keys' order is found
};

enum class TExternalFailure {
  None,
  Input,             // the input could not be read
  Temporary,         // a temporary file could not be made, written or read
  Output,            // the output sink refused a write
  KeyBeyondColumns,  // a key names a column the file does not have
};

// The first row of a file out of order, as a check finds it.
struct TDisorder {
  std::int64_t Line = 0;  // its line in the file, from 1
  std::string Row;        // its text, as the writer writes it, without the line break
};

struct TExternalResult {
  TExternalFailure Failure = TExternalFailure::None;
  TIoStatus Status = TIoStatus::Success();
  std::int64_t ColCount = 0;          // the file's, once known
  TSortKey KeyBeyond;                 // with KeyBeyondColumns: the first key the file lacks
  bool QuotesRead = false;            // the file's quoted fields were read as such
  TQuoteFault QuoteFault;             // why Auto read the file line by line
  std::int64_t RowsLosingText = 0;    // as a load would say (see TLoadResult), once the file is read
  std::string EncodingName;           // the file's, once read: always the locale's character set
  std::int64_t RowsDropped = 0;       // with Unique: rows equal on every key to one before them
  std::optional<TDisorder> Disorder;  // with CheckOnly: the first row out of order, if any
};

// Whether loading and sorting the file at `path` whole is expected to stay
// within `memoryBytes`, judged from its size and its first lines. A file
// that cannot be looked at is left to the ordinary load to report.
bool FitsInMemory(const std::string& path, char splitChar, std::size_t keyCount, std::uint64_t memoryBytes);

// Sorts the file of `job` into `output`, in about `job.MemoryBytes`: the
// bytes written are those that loading the whole file, SortRowOrder with
// the same keys (and `unique`) and WriteRows would give. With CheckOnly it
// reads the file piece by piece, writes nothing and finds what FirstDisorder
// would find in the whole file. Runs live in nameless files in
// the temporary folder, so none is left behind on any exit. Nothing is
// written to `output` before the last run is on disk, except where the
// whole file fits in one piece and is written straight away. Throws what
// SortRowOrder and WriteRun throw. Marks in `progress` each piece's read,
// decode, split and sort under the names a load and a sort in memory give
// them, then the runs' writing and merging. Reports the Reading phase while
// the file is opened (which may read it through once), the Runs phase in
// bytes of the file sorted into runs, then the Writing phase in bytes
// merged into `output` (out of the file's size, which blank lines make a
// little more); a cancel ends it as an Output failure.
TExternalResult SortExternally(const TExternalSortJob& job, const TCollator& collator, TOutputSink& output,
                               TProgress* progress = nullptr);

}  // namespace lorvane
