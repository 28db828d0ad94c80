#pragma once

#include <string>

namespace lorvane {

// Folds case and width in UTF-16 `units`, so that texts equal without
// regard to them become the same: Unicode's full case folding (Straße as
// strasse), full- and half-width forms as their ordinary ones (ＡＢ as AB,
// the ideographic space as a space, ｱ as ア), and canonical equivalents in
// one form (NFD). Nothing else folds: ① stays apart from 1, あ from ア, and
// a zero-width space stays. Throws std::bad_alloc when memory runs out.
void FoldCaseAndWidth(std::u16string& units);

// `c` with its width folded as FoldCaseAndWidth folds it, where it is one
// character then (ＡＢ as AB, the ideographic space as a space, ｱ as ア);
// any other character as it is.
char32_t OrdinaryWidth(char32_t c);

}  // namespace lorvane
