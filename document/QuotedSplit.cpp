#include "document/QuotedSplit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "document/LineBreaks.h"
#include "document/QuotedFields.h"
#include "document/RecordScanner.h"
#include "support/ParallelFor.h"

namespace lorvane {

namespace {

// Below this many bytes the second core is not worth starting.
constexpr std::int64_t SharedTextBytes = std::int64_t{1} << 20;

// Paces one core's share of the work: the share that reports advances the
// progress, the other only looks every so often whether it was cancelled.
class TSharePace {
 public:
  TSharePace(TProgress* progress, bool reports)
      : FProgress(progress), FReports(reports), FTicker(reports ? progress : nullptr, RowsPerReport) {}

  // One record is done, and `done` units of the phase with it. Returns false once cancelled.
  bool Tick(std::int64_t done) {
    if (FReports) return FTicker.Tick(done);
    return ++FRecords % RowsPerReport != 0 || !Cancelled(FProgress);
  }

 private:
  TProgress* FProgress;
  bool FReports;
  TProgressTicker FTicker;
  std::int64_t FRecords = 0;
};

// The records of one part of the text as the check finds them.
struct TCountedPart {
  TLargeVector<char*> Ends;      // the LF of each record that is a row, in order
  std::int64_t FirstFields = 1;  // of the part's first row
  bool SawQuoted = false;
  TQuoteFault Fault;
  bool Done = false;        // the scan reached the part's end
  bool EndsRecord = false;  // and a record ended right there
};

// Checks the records of [from, to), `offset` bytes into the text, with
// `scanner`, and keeps where each row's record ends. Where it `reports`,
// its bytes count `scale` times over.
TCountedPart CountRecords(TRecordScanner& scanner, char* from, const char* to, std::int64_t offset, TProgress* progress,
                          bool reports, std::int64_t scale) {
  TCountedPart part;
  TSharePace pace(progress, reports);
  const char* stop = scanner.Scan(from, to, offset, [&](const char* lf, bool blank, std::int64_t fields) {
    if (!blank) {
      if (part.Ends.empty()) part.FirstFields = fields;
      part.Ends.push_back(from + (lf - from));
    }
    return pace.Tick((offset + (lf + 1 - from)) * scale);
  });
  part.SawQuoted = scanner.SawQuoted;
  part.Fault = scanner.Fault;
  part.Done = stop == to;
  part.EndsRecord = scanner.Where() == TRecordScanner::TWhere::RecordStart;
  return part;
}

// What the check of the whole text found: its rows, whether a field is
// quoted and the first malformed field. Where a second core may take over
// the cut, the rows from SecondFrom on are its own.
struct TCounted {
  TCountedPart Whole;
  char* SecondFrom = nullptr;  // a record's first byte, or the text's end
  TLargeVector<char*> SecondEnds;
};

// A record can only be known to end at an LF by reading from the text's
// start, so the second core checks from the first LF past the middle on
// as if a record ended there, while the first checks up to it; where the
// first finds that no record ended there, it checks the rest itself.
TCounted CountAll(char* first, char* end, char splitChar, bool startsText, TProgress* progress) {
  const std::int64_t span = end - first;
  TCounted counted;
  counted.SecondFrom = end;
  char* lf = nullptr;
  if (span >= SharedTextBytes && ProcessorCount() > 1) {
    lf = static_cast<char*>(std::memchr(first + span / 2, LF, static_cast<std::size_t>(end - first - span / 2)));
  }
  char* const middle = lf != nullptr && lf + 1 < end ? lf + 1 : end;
  TRecordScanner firstScanner(splitChar, startsText);
  if (middle == end) {
    counted.Whole = CountRecords(firstScanner, first, end, 0, progress, true, 1);
    firstScanner.Finish();
    counted.Whole.Fault = firstScanner.Fault;
    return counted;
  }

  TCountedPart parts[2];
  ParallelFor(2, [&](std::size_t k) {
    if (k == 0) {
      parts[0] = CountRecords(firstScanner, first, middle, 0, progress, true, 2);
    } else {
      // On the second core's own stack: a scanner changes with every
      // field, and two side by side would share a cache line.
      TRecordScanner secondScanner(splitChar, false);
      parts[1] = CountRecords(secondScanner, middle, end, middle - first, progress, false, 1);
      secondScanner.Finish();
      parts[1].Fault = secondScanner.Fault;
    }
  });

  TCountedPart& whole = counted.Whole;
  whole = std::move(parts[0]);
  if (!whole.Done || whole.Fault.Found()) return counted;
  if (!whole.EndsRecord) {
    // A quoted field runs on past the LF: the second core's check stands
    // for nothing, and the first checks on from there.
    const TCountedPart rest = CountRecords(firstScanner, middle, end, middle - first, progress, true, 1);
    firstScanner.Finish();
    whole.FirstFields = !whole.Ends.empty() ? whole.FirstFields : rest.FirstFields;
    whole.Ends.insert(whole.Ends.end(), rest.Ends.begin(), rest.Ends.end());
    whole.SawQuoted = rest.SawQuoted;
    whole.Fault = firstScanner.Fault;
    whole.Done = rest.Done;
    return counted;
  }
  TCountedPart& second = parts[1];
  whole.FirstFields = !whole.Ends.empty() ? whole.FirstFields : second.FirstFields;
  whole.SawQuoted = whole.SawQuoted || second.SawQuoted;
  whole.Fault = second.Fault;
  whole.Done = second.Done;
  counted.SecondFrom = middle;
  counted.SecondEnds = std::move(second.Ends);
  return counted;
}

// The records that end at Ends, after From, cut as rows from FirstRow on,
// by one core.
struct TCutShare {
  char* From = nullptr;
  std::span<char* const> Ends;
  std::int64_t FirstRow = 0;
  // Bits of the fields' quoted marks from word FirstWord of the whole set
  // on; the first share writes the set itself, the second its own words,
  // put in once both are done, since a word may hold fields of both.
  std::size_t FirstWord = 0;
  TLargeVector<std::uint64_t> OwnQuotedWords;
  std::vector<std::int64_t> Widths;
  std::int64_t RowsLosingText = 0;
  bool Done = false;
};

}  // namespace

bool SplitQuotedRecords(char* first, char* terminator, char splitChar, TQuoteMode quotes, bool startsText,
                        std::int64_t colCount, TSplitText& result, TProgress* progress, TColumnWidths widths) {
  const std::int64_t span = terminator - first + 1;
  char* const end = terminator + 1;

  // First pass: find the records and count the rows, and check every quoted
  // field before a byte is changed.
  const TCounted counted = CountAll(first, end, splitChar, startsText, progress);
  if (counted.Whole.Fault.Found()) {
    result.QuoteFault = counted.Whole.Fault;
    return false;
  }
  if (!counted.Whole.Done) return false;

  const auto firstRows = static_cast<std::int64_t>(counted.Whole.Ends.size());
  const std::int64_t rowCount = firstRows + static_cast<std::int64_t>(counted.SecondEnds.size());
  if (startsText) colCount = splitChar == '\0' ? 1 : counted.Whole.FirstFields;
  std::int64_t fieldCount = 0;
  if (__builtin_mul_overflow(rowCount, colCount, &fieldCount)) throw std::bad_alloc();
  result.Rows.Assign(static_cast<std::size_t>(rowCount), colCount);
  if (widths == TColumnWidths::Measured) result.ColWidths.assign(static_cast<std::size_t>(colCount), 1);
  result.QuotedFields.assign(static_cast<std::size_t>((fieldCount + 63) / 64), 0);

  // Second pass: cut each record the check found, on two cores where the
  // second has records of its own.
  // Only a record with a NUL, or a CR other than the one before its LF, can
  // lose text: a file without NULs has none of them looked at closely.
  const bool hasNul = std::memchr(first, '\0', static_cast<std::size_t>(span)) != nullptr;
  std::vector<TCutShare> shares(counted.SecondEnds.empty() ? 1 : 2);
  shares[0].From = first;
  shares[0].Ends = counted.Whole.Ends;
  if (shares.size() == 2) {
    const auto firstWord = static_cast<std::size_t>(firstRows * colCount / 64);
    shares[1].From = counted.SecondFrom;
    shares[1].Ends = counted.SecondEnds;
    shares[1].FirstRow = firstRows;
    shares[1].FirstWord = firstWord;
    shares[1].OwnQuotedWords.assign(result.QuotedFields.size() - firstWord, 0);
  }
  for (TCutShare& share : shares) share.Widths = result.ColWidths;
  // The first share reports, for all: its bytes count as many times over as
  // there are shares.
  const auto cut = [&](TCutShare& share, bool reports) {
    TSharePace pace(progress, reports);
    const bool ownWords = &share != &shares[0];
    std::uint64_t* const quoted = ownWords ? share.OwnQuotedWords.data() : result.QuotedFields.data();
    const std::int64_t bitBase = static_cast<std::int64_t>(share.FirstWord) * 64;
    std::vector<const char*> fields(static_cast<std::size_t>(colCount));
    auto row = static_cast<std::size_t>(share.FirstRow);
    char* recordStart = share.From;
    // The text's first record starts at its first byte; any other at its
    // first byte that is neither NUL nor CR, after the blank records (NUL
    // and CR bytes up to an LF) since the last row.
    bool firstRecord = startsText && share.From == first;
    for (char* const lf : share.Ends) {
      char* start = firstRecord ? recordStart
                                : std::find_if(recordStart, lf, [](char c) { return c != '\0' && c != CR && c != LF; });
      firstRecord = false;
      recordStart = lf + 1;
      const auto firstBit = static_cast<std::int64_t>(row) * colCount - bitBase;
      if (CutQuotedRecord(start, lf, splitChar, colCount, fields.data(), quoted, firstBit, share.Widths, hasNul)) {
        ++share.RowsLosingText;
      }
      result.Rows.SetRow(row++, fields.data());
      if (!pace.Tick(span + (recordStart - first) * static_cast<std::int64_t>(shares.size()))) return;
    }
    share.Done = true;
  };
  try {
    ParallelFor(shares.size(), [&](std::size_t k) { cut(shares[k], k == 0); });
  } catch (...) {
    result = TSplitText();
    throw;
  }
  if (!std::all_of(shares.begin(), shares.end(), [](const TCutShare& share) { return share.Done; })) {
    result = TSplitText();
    return false;
  }
  for (const TCutShare& share : shares) {
    result.RowsLosingText += share.RowsLosingText;
    for (std::size_t column = 0; column < result.ColWidths.size(); ++column) {
      result.ColWidths[column] = std::max(result.ColWidths[column], share.Widths[column]);
    }
    for (std::size_t word = 0; word < share.OwnQuotedWords.size(); ++word) {
      result.QuotedFields[share.FirstWord + word] |= share.OwnQuotedWords[word];
    }
  }
  result.QuotesRead = quotes == TQuoteMode::On || counted.Whole.SawQuoted;
  if (!result.QuotesRead) result.QuotedFields = {};
  return true;
}

}  // namespace lorvane
