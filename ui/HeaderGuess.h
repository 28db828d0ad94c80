#pragma once

#include "document/TableDocument.h"

namespace lorvane::ui {

// Whether the first row of `document` looks like the names of its columns
// rather than data: in some column, judged by the rows after it up to a
// sample's length, it holds text over numbers or dates (which 数字 reads),
// or a name that none of the rows repeats in a column of repeated values.
bool LooksLikeHeaderRow(const TTableDocument& document);

}  // namespace lorvane::ui
