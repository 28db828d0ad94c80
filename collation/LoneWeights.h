#pragma once

#include <functional>
#include <string>

struct UCollator;

namespace lorvane {

// What the cheap first-level keys (TAsciiPrimaries, TCharacterPrimaries)
// need to know of a collator: which characters it weighs alone, and the
// first-level weight of each.

// Which characters of a set that a key covers a collator does not weigh
// alone: those that expand to more than one collation element, and those of
// a contraction or a prefix rule made of such characters only (one with any
// other character cannot occur in a text the key covers). Unknown when ICU
// cannot say.
class TNotAlone {
 public:
  TNotAlone(const UCollator& collator, const std::function<bool(char32_t)>& covered);

  bool Known() const { return FKnown; }
  // Whether covered `c` is weighed alone; false for any character once unknown.
  bool Alone(char32_t c) const;
  // Whether every covered character is weighed alone.
  bool AllAlone() const { return FKnown && FCharacters.empty(); }

 private:
  std::u32string FCharacters;  // sorted
  bool FKnown = false;
};

// Whether the collator reads runs of digits as numbers.
bool ReadsDigitsAsNumbers(const UCollator& collator);

// Weighs single characters at the first level only.
class TPrimaryWeigher {
 public:
  explicit TPrimaryWeigher(const UCollator& collator);
  ~TPrimaryWeigher();
  TPrimaryWeigher(const TPrimaryWeigher&) = delete;
  TPrimaryWeigher& operator=(const TPrimaryWeigher&) = delete;

  bool Ok() const { return FPrimary != nullptr; }
  // The first-level key of `c` without its terminating byte: empty for a
  // character ignorable at that level. False when ICU makes no key.
  bool Weigh(char32_t c, std::string& weight) const;

 private:
  UCollator* FPrimary = nullptr;
};

}  // namespace lorvane
