#pragma once

// The separators that have a name of their own, wherever one is chosen: in
// the window's dialog or on the command line.

namespace lorvane {

// What a new document splits its lines at.
inline constexpr char DefaultSeparator = ';';
// None: each line is one field.
inline constexpr char NoSeparator = '\0';
inline constexpr char TabSeparator = '\t';
inline constexpr char BlankSeparator = ' ';

}  // namespace lorvane
