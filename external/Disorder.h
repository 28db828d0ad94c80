#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/TableDocument.h"
#include "encoding/CodePage.h"

namespace lorvane {

// The first row of a file out of order, as a check names it.
struct TDisorder {
  std::int64_t Line = 0;  // its line in the file, from 1, blank lines and line breaks inside fields counted
  std::string Row;        // its text as UTF-8, as the row stands in the file, without its line break
};

// The row at `place` of `document`'s row order as a check names it: the
// document holds the file's text (in `codePage`) after `linesBefore` of its
// line breaks. The row's fields are written as a save writes them, but the
// empty fields that complete a short row are left out. One account for a
// check in memory and one through pieces of the file.
TDisorder DisorderAt(const TTableDocument& document, std::size_t place, std::int64_t linesBefore,
                     const TCodePage& codePage);

}  // namespace lorvane
