#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "collation/Collator.h"
#include "document/LoadOptions.h"
#include "document/QuoteMode.h"
#include "document/Separator.h"
#include "encoding/TextEncoding.h"
#include "external/Disorder.h"
#include "io/OutputSink.h"
#include "sort/SortKey.h"
#include "support/IoStatus.h"
#include "support/Progress.h"

namespace lorvane {

inline constexpr std::uint64_t DefaultSmallestPieceBytes = std::uint64_t{1} << 20;

// Sorting a file larger than the memory it may use: the file is sorted one
// piece at a time into runs on disk, which are then merged.
struct TExternalSortJob {
  std::string InputPath;
  // As a load of the whole file takes them: the encoding is decided, the
  // text made and the separator guessed as a load does it, and a header row
  // is taken out before the sort and written first.
  TLoadOptions Load;
  // Most significant first; none with Unique: every column in turn (see KeysOfSort).
  std::vector<TSortKey> Keys;
  std::uint64_t MemoryBytes = 0;
  // What a piece may cost however small MemoryBytes is: below it, a piece
  // of one line a run makes the merge cost far more than the memory saves.
  std::uint64_t SmallestPieceBytes = DefaultSmallestPieceBytes;
  std::string TemporaryFolder;
  bool Unique = false;     // of rows equal on every key only the first in the file is written
  bool CheckOnly = false;  // nothing is written: only where the file breaks the keys' order is found
};

// The collation for texts in a code page: the sort knows the code page of
// its texts only once it has decided the file's encoding.
using TCollatorFor = std::function<TCollator(const TCodePage& codePage)>;

enum class TExternalFailure {
  None,
  Input,             // the input could not be read
  Temporary,         // a temporary file could not be made, written or read
  Output,            // the output sink refused a write
  KeyBeyondColumns,  // a key names a column the file does not have
  Descriptors,       // the limit on open files leaves too few for two runs and their merge
  Cancelled,         // the progress was cancelled
};

struct TExternalResult {
  TExternalFailure Failure = TExternalFailure::None;
  TIoStatus Status = TIoStatus::Success();
  std::int64_t ColCount = 0;        // the file's, once known
  TSortKey KeyBeyond;               // with KeyBeyondColumns: the first key the file lacks
  bool QuotesRead = false;          // the file's quoted fields were read as such
  TQuoteFault QuoteFault;           // why Auto read the file line by line
  std::int64_t RowsLosingText = 0;  // as a load would say (see TLoadResult), once the file is read
  std::string EncodingName;         // the file's, once read
  TEncodingSource EncodingSource = TEncodingSource::Locale;  // how that was decided
  char SplitChar = DefaultSeparator;                         // the separator the file was cut at, once read
  std::int64_t RowsDropped = 0;                              // with Unique: rows equal on every key to one before them
  std::optional<TDisorder> Disorder;                         // with CheckOnly: the first row out of order, if any
};

// Whether loading and sorting the file at `path` whole by `keys` (as
// KeysOfSort takes them with `unique`) is expected to stay within
// `memoryBytes`, judged from its size and its first lines. A file that
// cannot be looked at is left to the ordinary load to report.
bool FitsInMemory(const std::string& path, char splitChar, std::span<const TSortKey> keys, bool unique,
                  std::uint64_t memoryBytes);

// Sorts the file of `job` into `output`, in about `job.MemoryBytes`: the
// bytes written are those that loading the whole file, SortRowOrder with
// the same keys (collated by `collatorFor` the document's code page, and
// `unique`) and WriteRows would give. With CheckOnly it reads the file piece
// by piece, writes nothing and finds what FirstDisorder would find in the
// whole file. Runs live in nameless files in
// the temporary folder, so none is left behind on any exit. Nothing is
// written to `output` before the last run is on disk, except where the
// whole file fits in one piece and is written straight away. Throws what
// SortRowOrder and WriteRun throw. Marks in `progress` each piece's read,
// decode, split and sort under the names a load and a sort in memory give
// them, then the runs' writing and merging. Reports the Reading phase while
// the file is opened (which may read it through once), the Runs phase in
// bytes of the file sorted into runs, then the Writing phase in bytes
// merged into `output` (out of the file's size, which blank lines make a
// little more); a cancel ends it as a Cancelled failure.
TExternalResult SortExternally(const TExternalSortJob& job, const TCollatorFor& collatorFor, TOutputSink& output,
                               TProgress* progress = nullptr);

}  // namespace lorvane
