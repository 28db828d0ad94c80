#pragma once

#include <cstddef>
#include <vector>

#include "external/SortRun.h"
#include "io/OutputSink.h"

namespace lorvane {

// Merges sorted runs, given in file order, into `rows` (and their key
// records into `keys`, when given, to make a larger run): row by row the
// one first by `sortKeys`, most significant first; of rows equal on every
// key the one from the earlier run, so the merge is as stable as the sort
// of each run. With `firstRowFirst`, the first row of the first run (a
// header row) goes out first whatever its keys. Reads each run through
// buffers of `bufferBytes` and writes through one of `outputBytes`.
TIoStatus MergeRuns(std::vector<TSortRun>& runs, const std::vector<TSortKey>& sortKeys, bool firstRowFirst,
                    TOutputSink& rows, TOutputSink* keys, std::size_t bufferBytes, std::size_t outputBytes);

}  // namespace lorvane
