/*
 * Decodes a field, then rewrites it in place to fit one row.
 */
#include "ui/ShownText.h"

namespace lorvane::ui {

namespace {

constexpr char16_t LineBreakMark = u'\u21b5';

}  // namespace

void ShownText(const TCodePage& codePage, const char* text, std::u16string& shown) {
  codePage.Decode(text, shown);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    char16_t unit = shown[i];
    // Skipping this CR leaves its LF to make the single mark: "a\r\nb" shrinks from four units to
    // three.
    if (unit == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n') continue;
    if (unit == u'\n' || unit == u'\r') {
      unit = LineBreakMark;
    } else if (unit < u' ') {
      unit = u' ';
    }
    shown[kept++] = unit;
  }
  shown.resize(kept);
}

}  // namespace lorvane::ui
