#pragma once

namespace lorvane {

// UTF-8 as ICU names it: the text of a converted file, the character set
// of a locale that names none, and the encoding most files are in.
inline constexpr const char* Utf8Name = "UTF-8";

}  // namespace lorvane
