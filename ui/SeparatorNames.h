#pragma once

#include <QString>

#include "encoding/CodePage.h"

namespace lorvane::ui {

// The separators that are not seen (none, Tab, blank) by their names, as
// the separator dialog offers them; nothing for the others.
QString UnseenSeparatorName(char separator);

// A separator in the bars' sentences ("此文件似乎以逗号分隔。"): by name
// where it has one, else the character in quotes.
QString SeparatorInSentence(char separator);

// A separator in the status bar: by name where it is not seen (Tab, short
// of room, as the key alone), else the character itself, decoded from
// `codePage`.
QString SeparatorInStatus(char separator, const TCodePage& codePage);

}  // namespace lorvane::ui
