#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "external/RunOrder.h"
#include "external/SortRun.h"
#include "io/OutputSink.h"

namespace lorvane {

// Merges sorted runs, given in file order, into `out`: their rows, or with
// `intoRun` their key records and rows, to make a larger run. Row by row the
// one first by `order`'s keys, most significant first, each compared as
// `order` says in its direction; of rows equal on every key the one from the
// earlier run, so the merge is as stable as the sort of each run. Reads
// each run through buffers of `bufferBytes`, holding no more than that of a
// row's key record and reading the rest from the run when a comparison gets
// to it, and writes through one of `outputBytes`. With `dropped` given, a row equal on every key to the row
// written before it is dropped instead, and counted there: of rows equal
// on every key the first in the file stays, as in a sort in memory.
TIoStatus MergeRuns(std::vector<TSortRun>& runs, const TRunOrder& order, TOutputSink& out, bool intoRun,
                    std::size_t bufferBytes, std::size_t outputBytes, std::int64_t* dropped = nullptr);

}  // namespace lorvane
