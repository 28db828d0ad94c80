#pragma once

#include "document/TableDocument.h"

namespace lorvane::ui {

// Whether the first row of `document` looks like the names of its columns
// rather than data, judged column by column against the rows after it up
// to a sample's length. It does where, in some column, it holds text over
// numbers or dates (which 数字 reads), a Latin name over Chinese texts, a
// title such as 姓名, or a value that none of the rows holds in a column
// where nearly every value stands in several rows; and where no column has
// it as one of its values: the same text as a row below, a number over
// numbers, or a personal name over personal names.
bool LooksLikeHeaderRow(const TTableDocument& document);

}  // namespace lorvane::ui
