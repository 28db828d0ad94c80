#pragma once

#include <string>
#include <string_view>

#include "encoding/CodePage.h"

namespace lorvane {

// Field texts as UTF-8, for the readers of numbers and dates, which look
// for full-width digits and Chinese characters whatever the file's
// encoding. A text in UTF-8, or of ASCII bytes alone in a code page that
// keeps ASCII, is handed back as it is; any other is converted. One object
// on one thread at a time.
class TFieldUtf8 {
 public:
  explicit TFieldUtf8(TCodePage codePage) : FCodePage(std::move(codePage)) {}

  // `field` as UTF-8; lends from `field` or from this object until the next call.
  std::string_view Of(std::string_view field);

 private:
  TCodePage FCodePage;
  std::u16string FUnits;
  std::string FBytes;
};

}  // namespace lorvane
