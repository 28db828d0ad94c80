#include "collation/NationalStrokeOrder.h"

#include <unicode/ucol.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "collation/StrokeRules.h"

namespace lorvane {

// The order as ICU's binary form, made by the build (MakeStrokeBinary) with
// the ICU it builds against.
extern const unsigned char StrokeOrderBinary[];
extern const std::int32_t StrokeOrderBinarySize;

namespace {

// The order from its binary form, which ICU opens at once, over the root
// order it was made against; null where this ICU cannot read it.
UCollator* OpenFromBinary(const UCollator& root) {
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator = ucol_openBinary(StrokeOrderBinary, StrokeOrderBinarySize, &root, &error);
  if (U_SUCCESS(error)) return collator;
  ucol_close(collator);
  return nullptr;
}

}  // namespace

UCollator* OpenNationalStrokeOrderFromRules() {
  const std::u16string rules = NationalStrokeRules();
  UParseError where{};
  UErrorCode error = U_ZERO_ERROR;
  UCollator* collator =
      ucol_openRules(rules.data(), static_cast<std::int32_t>(rules.size()), UCOL_DEFAULT, UCOL_DEFAULT, &where, &error);
  if (U_SUCCESS(error)) return collator;
  ucol_close(collator);
  return nullptr;
}

namespace {

// Built once a process. The binary form leans on the root order, which
// stays open as long as it.
std::shared_ptr<const UCollator> BuiltOrder() {
  static std::once_flag built;
  static std::shared_ptr<const UCollator> order;
  std::call_once(built, [] {
    UErrorCode error = U_ZERO_ERROR;
    static const std::shared_ptr<UCollator> root(ucol_open("", &error), ucol_close);
    UCollator* collator = U_SUCCESS(error) ? OpenFromBinary(*root) : nullptr;
    if (collator == nullptr) collator = OpenNationalStrokeOrderFromRules();
    if (collator != nullptr) order = std::shared_ptr<const UCollator>(collator, ucol_close);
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
