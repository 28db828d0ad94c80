#pragma once

#include <string>

namespace lorvane {

// The tailoring rules of the national standard's stroke order: the Han
// characters of the stroke table in its order, each with a primary weight of
// its own after the last of the other scripts.
std::u16string NationalStrokeRules();

}  // namespace lorvane
