#include "collation/StrokeRules.h"

#include <unicode/ucol.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>

namespace lorvane {

// collation/data/StrokeOrder.txt, compiled in by the build.
extern const char StrokeOrderTable[];

namespace {

// ICU's stroke order opens the characters of each count with a mark of two
// characters, U+FDD0 and U+2800 plus the count.
constexpr char16_t MarkLead = 0xFDD0;
constexpr char16_t MarkBase = 0x2800;

// The counts that ICU's stroke order has a mark for.
std::set<int> MarkedCounts() {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> stroke(ucol_open("zh@collation=stroke", &error), ucol_close);
  std::set<int> counts;
  if (U_FAILURE(error)) return counts;
  int32_t length = 0;
  const UChar* text = ucol_getRules(stroke.get(), &length);
  const std::u16string_view rules(text, static_cast<std::size_t>(length));
  for (std::size_t at = rules.find(MarkLead); at != std::u16string_view::npos && at + 1 < rules.size();
       at = rules.find(MarkLead, at + 1)) {
    counts.insert(rules[at + 1] - MarkBase);
  }
  return counts;
}

std::u16string Mark(int count) {
  return std::u16string(u"'") + MarkLead + static_cast<char16_t>(MarkBase + count) + u"'";
}

// Where the characters of `count` strokes go: after ICU's mark for that
// count, so that those ICU has and the table does not follow them; else
// before the next mark; else on from the count before.
std::u16string GroupStart(int count, const std::set<int>& marked, bool first) {
  if (marked.contains(count)) return u"&" + Mark(count) + u"<*";
  const auto next = marked.upper_bound(count);
  if (next != marked.end()) return u"&[before 1]" + Mark(*next) + u"<*";
  return first ? u"&[last regular]<*" : u"<*";
}

}  // namespace

std::u16string NationalStrokeRules() {
  const std::set<int> marked = MarkedCounts();
  std::u16string rules = u"[import zh-u-co-stroke]";
  const std::string_view table(StrokeOrderTable);
  int group = 0;
  for (std::size_t line = 0; line < table.size();) {
    const std::size_t end = std::min(table.find('\n', line), table.size());
    const std::string_view text = table.substr(line, end - line);
    line = end + 1;
    const std::size_t tab = text.find('\t');
    if (text.empty() || text.front() == '#' || tab == std::string_view::npos) continue;
    int count = 0;
    for (const char digit : text.substr(0, tab)) count = count * 10 + (digit - '0');
    if (count != group) rules += GroupStart(count, marked, group == 0);
    group = count;
    // The characters; the stroke digits after a common one are ASCII.
    for (auto at = static_cast<std::int32_t>(tab + 1); at < static_cast<std::int32_t>(text.size());) {
      UChar32 c = 0;
      U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, static_cast<std::int32_t>(text.size()), c);
      if (c < 0x80) continue;
      UChar units[2];
      std::int32_t length = 0;
      U16_APPEND_UNSAFE(units, length, c);
      rules.append(units, static_cast<std::size_t>(length));
    }
  }
  return rules;
}

}  // namespace lorvane
