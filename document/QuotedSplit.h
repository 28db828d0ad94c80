#pragma once

#include <cstdint>

#include "document/QuoteMode.h"
#include "document/TextLoader.h"
#include "support/Progress.h"

namespace lorvane {

// SplitLines for text whose records are read as quoted text (see
// TRecordScanner and CutQuotedRecord), under the same contract. Every
// quoted field is checked before a byte changes. A text of a megabyte or
// more is checked and cut on two cores where the machine has them, to the
// same rows.
bool SplitQuotedRecords(char* first, char* terminator, char splitChar, TQuoteMode quotes, bool startsText,
                        std::int64_t colCount, TSplitText& result, TProgress* progress, TColumnWidths widths);

}  // namespace lorvane
