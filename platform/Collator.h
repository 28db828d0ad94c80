#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

struct UCollator;

namespace lorvane {

// Locale-aware, case-sensitive comparison of texts in the document's code
// page: an ICU collator at its default strength, so a < A < b, and pinyin
// order under zh_CN.
class TCollator {
 public:
  // The collation locale named by the locale environment, for texts in
  // `codePage` (the document's).
  static TCollator FromEnvironment(TCodePage codePage);

  // `icuLocale` "" is ICU's root collation; an unknown locale falls back to it.
  TCollator(const std::string& icuLocale, TCodePage codePage);

  // The same collation with runs of digits compared by their value, so
  // "file9" < "file10" and "第2章" < "第10章". Throws std::bad_alloc when
  // memory runs out.
  TCollator WithDigitsByValue() const;

  // Negative, zero or positive as `a` orders before, with or after `b`.
  int Compare(std::string_view a, std::string_view b) const;

  // Appends the collation key of `text` to `keys` and returns its length.
  // Two keys compared bytewise (shorter first on a common prefix) order
  // exactly as Compare orders their texts, and are equal exactly when
  // Compare gives 0.
  std::size_t AppendSortKey(std::string_view text, std::vector<std::uint8_t>& keys) const;

  // Appends the collation keys of all `texts`, in order, to `keys`, and
  // where each one ends to `ends`: the same keys as AppendSortKey, made on
  // several processors side by side when there are many.
  void AppendSortKeys(std::span<const std::string_view> texts, std::vector<std::uint8_t>& keys,
                      std::vector<std::size_t>& ends) const;

 private:
  std::shared_ptr<UCollator> FCollator;
  TCodePage FCodePage;
  mutable std::u16string FScratchA;
  mutable std::u16string FScratchB;
};

}  // namespace lorvane
