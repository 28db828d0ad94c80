#pragma once

#include <functional>
#include <string>
#include <vector>

struct UCollator;

namespace lorvane {

// What the cheap first-level keys (TAsciiPrimaries, TCharacterPrimaries)
// need to know of a collator: which characters it weighs alone, and the
// first-level weight of each.

// Which characters of a set that a key covers a collator does not weigh
// alone (see TWeighedTogether::NotAlone).
class TNotAlone {
 public:
  // `characters`: sorted, without repeats.
  explicit TNotAlone(std::u32string characters) : FCharacters(std::move(characters)) {}

  // Whether covered `c` is weighed alone.
  bool Alone(char32_t c) const;
  // Whether every covered character is weighed alone.
  bool AllAlone() const { return FCharacters.empty(); }

 private:
  std::u32string FCharacters;
};

// The contractions, prefix rules and expansions of a collator, each as its
// characters, as ICU lists them. ICU walks the whole collation to list them,
// which takes some milliseconds, so they are read once for every table.
class TWeighedTogether {
 public:
  explicit TWeighedTogether(const UCollator& collator);

  // Whether ICU listed them.
  bool Known() const { return FKnown; }

  // Of the characters `covered`, those the collator does not weigh alone:
  // those that expand to more than one collation element, and those of a
  // contraction or a prefix rule made of covered characters only (one with
  // any other character cannot occur in a text a key covers). Only where
  // Known().
  TNotAlone NotAlone(const std::function<bool(char32_t)>& covered) const;

  // The same, told apart. The covered characters that ICU weighs otherwise
  // on their own (an expansion, say) wherever they stand...
  TNotAlone OtherAlone(const std::function<bool(char32_t)>& covered) const;
  // ...and the sequences of two or more covered characters that it weighs
  // together (contractions and prefix rules): their characters are weighed
  // alone wherever the whole sequence does not stand.
  std::vector<std::u32string> Sequences(const std::function<bool(char32_t)>& covered) const;

 private:
  // The items of one covered character.
  std::vector<std::u32string> Singles(const std::function<bool(char32_t)>& covered) const;

  std::vector<std::u32string> FItems;  // a string, or a character of a range, each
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
