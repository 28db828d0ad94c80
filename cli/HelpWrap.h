#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lorvane {

// The columns of the help's descriptions.
inline constexpr std::size_t HelpTextColumns = 55;

// `text` broken at spaces into lines each ended by a line break, as many
// words a line as fit in `columns` terminal columns (a wide character such
// as 汉 takes two); a word wider than that stands alone.
std::string WrapHelp(std::string_view text, std::size_t columns = HelpTextColumns);

// `words` as WrapHelp puts a text's words, each whole however many spaces
// it holds ("[-t SEP]").
std::string WrapWords(std::span<const std::string> words, std::size_t columns);

}  // namespace lorvane
