#pragma once

#include <string>

#include "encoding/CodePage.h"

namespace lorvane::ui {

// A field's text as the list shows it, decoded from `codePage` into
// `shown`: a quoted field's line break (LF, CR LF or CR) shows as one mark,
// in the field's one row, and any other control character (a tab, say) as
// one space, which a column's width was measured for.
void ShownText(const TCodePage& codePage, const char* text, std::u16string& shown);

}  // namespace lorvane::ui
