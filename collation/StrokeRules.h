#pragma once

#include <string>

namespace lorvane {

// The tailoring rules of the national standard's stroke order: ICU's stroke
// order, with the Han characters of the stroke table in the table's order,
// each with a primary weight of its own, first among those of its count.
std::u16string NationalStrokeRules();

}  // namespace lorvane
