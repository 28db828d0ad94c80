#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sort/SortKey.h"

namespace lorvane {

// The values that lorvane-sort's options take, read from their text. Each
// reader gives the value, or one line saying what is wrong with the text.

// -t: none, tab, space, or one single-byte character other than a line
// break.
std::optional<char> ParseSeparator(std::string_view text);
// The words -t takes for a separator, in the order the help names them.
std::vector<std::string> SeparatorWords();
// The word for `separator`, or the character itself: what ParseSeparator reads back.
std::string SeparatorName(char separator);

// -k: COL, then at most a direction, then at most a kind, joined by colons.
struct TParsedKey {
  std::optional<TSortKey> Key;
  std::string Error;  // names the bad part, when there is no key
};
TParsedKey ParseKey(std::string_view text);

// `key` as -k reads it: 1:asc:text.
std::string KeyText(const TSortKey& key);

// The words of the key kinds, in their order, joined by `between`.
std::string KeyKindWords(std::string_view between);

// -S: a size in bytes, with an optional K, M or G for 1024, 1024² or 1024³.
struct TParsedSize {
  std::optional<std::uint64_t> Bytes;
  std::string Error;  // says whether the text is no size or one too large, when there is none
};
TParsedSize ParseSize(std::string_view text);

}  // namespace lorvane
