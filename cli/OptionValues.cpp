/*
 * Turns the text of option values into separators, sort keys and byte counts, and writes
 * separators and keys back as text. ParseKey cuts its text at the colons, reads the first part as
 * a column and matches each later part against the direction and key kind words. ParseSize strips
 * a unit letter before it reads the number. Both give either a value or an error line. One table
 * of separator words serves parsing, listing and naming, so the three agree.
 */
#include "cli/OptionValues.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "document/Separator.h"
#include "sort/KeyKinds.h"

namespace lorvane {

namespace {

// The separators that -t names by a word rather than by themselves.
constexpr struct {
  const char* Word;
  char Separator;
} NamedSeparators[] = {{"none", NoSeparator}, {"tab", TabSeparator}, {"space", BlankSeparator}};

// Both directions' words, ascending first, joined by `between`.
std::string DirectionWords(std::string_view between) {
  return DirectionWord(true) + std::string(between) + DirectionWord(false);
}

// Keeps empty parts: "2::" gives three, and even empty text gives one, which lets ParseKey call
// front() unchecked. The parts point into `text`, which must outlive them.
std::vector<std::string_view> SplitAtColons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

}  // namespace

std::optional<char> ParseSeparator(std::string_view text) {
  for (const auto& named : NamedSeparators) {
    if (text == named.Word) return named.Separator;
  }
  // A line break ends rows: as the separator, it would never cut a field.
  if (text.size() == 1 && text[0] != '\0' && text[0] != '\n' && text[0] != '\r') return text[0];
  return std::nullopt;
}

std::vector<std::string> SeparatorWords() {
  std::vector<std::string> words;
  for (const auto& named : NamedSeparators) words.emplace_back(named.Word);
  return words;
}

std::string SeparatorName(char separator) {
  for (const auto& named : NamedSeparators) {
    if (separator == named.Separator) return named.Word;
  }
  return std::string(1, separator);
}

// Columns are stored from 0 but written from 1, so Column 0 comes out as "1:".
std::string KeyText(const TSortKey& key) {
  return std::to_string(key.Column + 1) + ":" + DirectionWord(key.Ascending) + ":" + KeyKindRowOf(key.Kind).Word;
}

std::string KeyKindWords(std::string_view between) {
  std::string words;
  for (const TKeyKindRow& row : KeyKindRows()) words += (words.empty() ? "" : std::string(between)) + row.Word;
  return words;
}

TParsedKey ParseKey(std::string_view text) {
  const std::vector<std::string_view> parts = SplitAtColons(text);
  const auto badKey = [text](const std::string& what) {
    return TParsedKey{std::nullopt, "bad key '" + std::string(text) + "': " + what +
                                        "; use COL[:" + DirectionWords("|:") + "][:" + KeyKindWords("|:") +
                                        "] with COL counted from 1"};
  };
  const auto bad = [&badKey](std::string_view part, const std::string& why) {
    return badKey("'" + std::string(part) + "' " + why);
  };

  TSortKey key;
  const std::string_view columnText = parts.front();
  std::int32_t column = 0;
  const auto [end, error] = std::from_chars(columnText.data(), columnText.data() + columnText.size(), column);
  // from_chars stops at the first character it can't use, so "2x" leaves `end` short of the text's
  // end. A number too large still moves `end` past its digits, which is how 2147483648 gets the
  // range error below.
  const bool whole = !columnText.empty() && end == columnText.data() + columnText.size();
  if (whole && error == std::errc::result_out_of_range) {
    return {std::nullopt, "bad key '" + std::string(text) + "': column out of range (1 to " +
                              std::to_string(std::numeric_limits<std::int32_t>::max()) + ")"};
  }
  // 0 parses as a number but is refused here, so the subtraction below can't go under 0.
  if (!whole || error != std::errc() || column < 1) return bad(columnText, "is not a column number");
  key.Column = column - 1;

  // A direction and a kind, each at most once, in either order.
  std::optional<std::string_view> directionGiven;
  std::optional<std::string_view> kindGiven;
  for (std::size_t next = 1; next < parts.size(); ++next) {
    const std::string_view part = parts[next];
    const auto ascending = DirectionOfWord(part);
    const auto kind = KeyKindOfWord(part);
    if (!ascending && !kind) return bad(part, "is not one of " + DirectionWords(", ") + ", " + KeyKindWords(", "));
    // Asks whether `part` is a direction word at all, not which direction it names: a descending
    // word picks directionGiven too.
    std::optional<std::string_view>& given = ascending ? directionGiven : kindGiven;
    if (given) {
      if (*given == part) return bad(part, "is given twice");
      return badKey(std::string(ascending ? "two directions" : "two kinds") + ", '" + std::string(*given) + "' and '" +
                    std::string(part) + "'");
    }
    given = part;
    if (ascending) key.Ascending = *ascending;
    if (kind) key.Kind = *kind;
  }
  return {key, {}};
}

TParsedSize ParseSize(std::string_view text) {
  // Kept whole for the messages, since the unit letter is cut from `text` below.
  const std::string given(text);
  std::uint64_t unit = 1;
  if (!text.empty()) {
    const char suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const std::string_view suffixes = "KMG";
    if (const auto power = suffixes.find(suffix); power != std::string_view::npos) {
      // The letter's place in "KMG" gives the shift: K is at 0 and shifts by 10, G is at 2 and
      // shifts by 30. So "4k" counts 4 times 1024, or 4096 bytes.
      unit = std::uint64_t{1} << (10 * (power + 1));
      text.remove_suffix(1);
    }
  }
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  const bool whole = !text.empty() && end == text.data() + text.size();
  std::uint64_t bytes = 0;
  // The multiplication also fills `bytes`, and runs only for a nonzero count that parsed.
  // "17179869184G" is 2^34 times 2^30, one more than 64 bits can hold, so it ends here.
  if (whole && (error == std::errc::result_out_of_range ||
                (error == std::errc() && count != 0 && __builtin_mul_overflow(count, unit, &bytes)))) {
    return {std::nullopt, "buffer size '" + given + "' is too large: more bytes than the machine can count"};
  }
  // A lone "K" has no digits left and ends here, as does a count of 0.
  if (!whole || error != std::errc() || count == 0) {
    return {std::nullopt, "bad buffer size '" + given + "': use a number of bytes, or of K, M or G"};
  }
  return {bytes, {}};
}

}  // namespace lorvane
