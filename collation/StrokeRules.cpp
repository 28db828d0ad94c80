#include "collation/StrokeRules.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string_view>

namespace lorvane {

// collation/data/StrokeOrder.txt, compiled in by the build.
extern const char StrokeOrderTable[];

std::u16string NationalStrokeRules() {
  std::u16string rules = u"&[last regular]<*";
  const std::string_view table(StrokeOrderTable);
  // The table's other bytes (counts, stroke digits, comments) are ASCII.
  bool comment = false;
  for (std::int32_t at = 0; at < static_cast<std::int32_t>(table.size());) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(table.data()), at, static_cast<std::int32_t>(table.size()), c);
    if (c == '#') comment = true;
    if (c == '\n') comment = false;
    if (comment || c < 0x80) continue;
    UChar units[2];
    std::int32_t length = 0;
    U16_APPEND_UNSAFE(units, length, c);
    rules.append(units, static_cast<std::size_t>(length));
  }
  return rules;
}

}  // namespace lorvane
