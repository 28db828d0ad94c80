#include "collation/NationalStrokeOrder.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace lorvane {

// collation/data/StrokeOrder.txt, compiled in by the build.
extern const char StrokeOrderTable[];

namespace {

// The table's Han characters in its order, as tailoring rules that give
// each a primary weight of its own after the last of the other scripts.
// The table's other bytes (counts, stroke digits, comments) are ASCII.
std::u16string TailoringRules() {
  std::u16string rules = u"&[last regular]<*";
  const std::string_view table(StrokeOrderTable);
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

// Built once: the rules take ICU a noticeable time to read.
std::shared_ptr<const UCollator> BuiltOrder() {
  static std::once_flag built;
  static std::shared_ptr<const UCollator> order;
  std::call_once(built, [] {
    const std::u16string rules = TailoringRules();
    UParseError where{};
    UErrorCode error = U_ZERO_ERROR;
    UCollator* collator =
        ucol_openRules(reinterpret_cast<const UChar*>(rules.data()), static_cast<std::int32_t>(rules.size()),
                       UCOL_DEFAULT, UCOL_DEFAULT, &where, &error);
    if (U_SUCCESS(error)) order = std::shared_ptr<const UCollator>(collator, ucol_close);
  });
  return order;
}

}  // namespace

std::shared_ptr<UCollator> OpenNationalStrokeOrder() {
  const std::shared_ptr<const UCollator> order = BuiltOrder();
  if (!order) return nullptr;
  UErrorCode error = U_ZERO_ERROR;
  UCollator* copy = ucol_clone(order.get(), &error);
  if (U_FAILURE(error)) return nullptr;
  return std::shared_ptr<UCollator>(copy, ucol_close);
}

}  // namespace lorvane
