#pragma once

#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace lorvane {

struct TConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// An ICU converter, closed with its owner.
using TConverter = std::unique_ptr<UConverter, TConverterClose>;

// What a converter does with bytes it cannot decode and characters it
// cannot write: stop there (so that the caller can tell), or put ICU's
// substitute in their place.
enum class TConverterStops : unsigned char {
  Nowhere = 0,
  AtBadBytes = 1,    // decoding
  AtUnwritable = 2,  // encoding
  AtBoth = AtBadBytes | AtUnwritable,
};

// The converter ICU has for `name`, or null for a name it does not know
// (or when ICU fails otherwise: `failure`, where given, says why).
TConverter OpenConverter(const std::string& name, TConverterStops stops = TConverterStops::Nowhere,
                         UErrorCode* failure = nullptr);

}  // namespace lorvane
