/*
 * Opens ICU converters by name and switches the requested directions from ICU's default
 * substitution to stopping with an error.
 */
#include "encoding/Converter.h"

namespace lorvane {

TConverter OpenConverter(const std::string& name, TConverterStops stops, UErrorCode* failure) {
  UErrorCode error = U_ZERO_ERROR;
  TConverter converter(ucnv_open(name.c_str(), &error));
  if (U_FAILURE(error)) {
    // Written only on failure: a caller that reads it after a success sees whatever it held
    // before.
    if (failure != nullptr) *failure = error;
    return nullptr;
  }
  const auto flags = static_cast<unsigned>(stops);
  if ((flags & static_cast<unsigned>(TConverterStops::AtBadBytes)) != 0) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  }
  if ((flags & static_cast<unsigned>(TConverterStops::AtUnwritable)) != 0) {
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  }
  return converter;
}

}  // namespace lorvane
