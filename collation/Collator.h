#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "collation/AsciiPrimaries.h"
#include "collation/CharacterPrimaries.h"
#include "collation/LoneWeights.h"
#include "collation/TextReading.h"
#include "encoding/CodePage.h"
#include "support/LargeAllocator.h"

struct UCollator;

namespace lorvane {

// How long the texts are that ICU is handed. ICU counts lengths in 32 bits
// and grows its working buffers by doubling inside that range, so texts stay
// well below it; a decoded text never has more UTF-16 units than bytes.
struct TCollationLimits {
  // Texts of up to this many bytes get a sort key. A key can take dozens of
  // bytes for a character that expands, so longer texts are compared
  // directly instead.
  std::size_t MaxKeyedBytes = std::size_t{1} << 22;
  // The longest text, in bytes (and so in UTF-16 units), that is collated at all.
  std::size_t MaxTextBytes = std::size_t{1} << 30;
};

// A text longer than can be ordered: past TCollationLimits::MaxTextBytes, or
// past what a sort through temporary runs can key.
class TTextTooLong : public std::length_error {
 public:
  explicit TTextTooLong(std::size_t limit, const std::string& where = "");
};

// ICU could not collate, for another reason than memory running out; the
// message names ICU's error.
class TCollationFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Locale-aware, case-sensitive comparison of texts in the document's code
// page: an ICU collator at its default strength, so a < A < b, and pinyin
// order under zh_CN.
class TCollator {
 public:
  // The collation locale named by the locale environment, for texts in
  // `codePage` (the document's).
  static TCollator FromEnvironment(TCodePage codePage);

  // `icuLocale` "" is ICU's root collation; an unknown locale falls back to it.
  TCollator(const std::string& icuLocale, TCodePage codePage, TCollationLimits limits = {});

  // The same collation with runs of digits compared by their value, so
  // "file9" < "file10" and "第2章" < "第10章". Throws std::bad_alloc when
  // memory runs out, TCollationFailed when ICU fails otherwise.
  TCollator WithDigitsByValue() const;

  // The same collation with runs of Chinese numerals read as numbers too
  // (see RewriteChineseNumerals), for the natural order: 第九章 < 第十章.
  // Throws std::bad_alloc when memory runs out, TCollationFailed when ICU
  // fails otherwise.
  TCollator WithNumbersByValue() const;

  // The same collation blind to case and to full- and half-width forms:
  // ICU's secondary strength, as -u-ks-level2 in a locale asks, so that
  // "Abc", "abc" and "ａｂｃ" are equal. Throws std::bad_alloc when memory
  // runs out, TCollationFailed when ICU fails otherwise.
  TCollator WithoutCaseOrWidth() const;

  // The collation as duplicate removal compares: two texts are equal only
  // where they are the same text, canonically equivalent forms aside (ICU's
  // identical level, so "a" and "a" + U+0001 differ while "é" and "e" +
  // U+0301 do not). In a collation blind to case and width, the same text
  // once case and width are folded (see FoldCaseAndWidth), and nothing
  // else: "Straße", "STRASSE" and "ｓｔｒａｓｓｅ" are equal, "a" and "a" +
  // U+200B, "①" and "1" are not. It compares the folded texts at ICU's
  // identical level, an order within the collation's of those texts.
  // Throws as WithoutCaseOrWidth does.
  TCollator ForDuplicates() const;
  // The same collation for fields that hold personal names (see
  // RewriteChineseName): in the pinyin order, surnames by their surname
  // readings; the given name character by character, or with a
  // one-character one first where `singleFirst` asks. Shares this
  // collator's tables of cheap keys.
  TCollator ForNames(bool singleFirst) const;

  // The UTF-8 text that a cheap key (see CharacterPrimaries) is made of for
  // UTF-8 `text`: `text` itself, or the text that orders it where the
  // collator reads texts otherwise (see ReadForKey), written in `scratch`;
  // folded where ForDuplicates folds.
  std::string_view KeyedText(std::string_view text, std::string& scratch) const;

  // The code page of the texts it compares.
  const TCodePage& CodePage() const { return FCodePage; }

  const TCollationLimits& Limits() const { return FLimits; }

  // Negative, zero or positive as `a` orders before, with or after `b`.
  // Throws TTextTooLong for a text over MaxTextBytes, std::bad_alloc when
  // ICU runs out of memory, TCollationFailed when it fails otherwise.
  int Compare(std::string_view a, std::string_view b) const;

  // Appends the collation key of `text` to `keys` and returns its length.
  // Two keys compared bytewise (shorter first on a common prefix) order
  // exactly as Compare orders their texts, and are equal exactly when
  // Compare gives 0. A key is never empty, except that a text longer than
  // MaxKeyedBytes gets none: nothing is appended, the length is 0, and the
  // text is to be ordered with Compare. Throws std::bad_alloc when ICU runs
  // out of memory, TCollationFailed when it makes no key.
  std::size_t AppendSortKey(std::string_view text, std::vector<std::uint8_t>& keys) const;

  // Appends the collation keys of all `texts`, in order, to `keys`, and
  // where each one ends to `ends`: the same keys as AppendSortKey (none for
  // a text past MaxKeyedBytes), made on several processors side by side when
  // there are many.
  void AppendSortKeys(std::span<const std::string_view> texts, TLargeVector<std::uint8_t>& keys,
                      TLargeVector<std::size_t>& ends) const;

  // The cheap first-level key for ASCII texts that this collation and code
  // page allow (see TAsciiPrimaries), or null. Made on first use, which
  // takes some milliseconds; copies made after that share it.
  const TAsciiPrimaries* AsciiPrimaries() const;
  // The same for UTF-8 texts of Han characters, punctuation and ASCII (see
  // TCharacterPrimaries); made on first use, in some tens of milliseconds.
  const TCharacterPrimaries* CharacterPrimaries() const;
  // Makes both tables now rather than on first use, for a caller with a
  // processor to spare; copies share them. Safe on another thread than
  // this collator's when that thread has a copy of its own.
  void PrepareKeyTables() const {
    AsciiPrimaries();
    CharacterPrimaries();
  }

 private:
  // Made once, by whichever thread asks first.
  template <typename TTable>
  struct TLazyTable {
    std::once_flag Made;
    std::optional<TTable> Table;
  };

  void CheckLength(std::size_t length) const;
  // A copy with `attribute` of ICU's set to `value`.
  TCollator WithAttribute(int attribute, int value) const;
  // The contractions and expansions that both tables of cheap keys ask for,
  // read on first use.
  const TWeighedTogether& WeighedTogether() const;
  // `text` decoded into `units`, its Chinese numerals rewritten where asked.
  void DecodeText(std::string_view text, std::u16string& units) const;
  // Compare of texts too long for keys, case and width folded.
  int CompareFolded(std::string_view a, std::string_view b) const;

  std::shared_ptr<UCollator> FCollator;
  TCodePage FCodePage;
  TCollationLimits FLimits;
  bool FChineseNumerals = false;
  // Runs of digits compare by value: ICU's direct comparison can then
  // disagree with its sort keys, which Compare follows instead.
  bool FDigitsByValue = false;
  TTextReading FReading;
  // Texts are compared with case and width folded (see ForDuplicates). A
  // folded text may weigh otherwise at the first level (I as i in a
  // Turkish order), so a cheap key is of the folded text (KeyedText), and
  // the ASCII table, which keys texts as they stand, does not serve.
  bool FFoldsCaseAndWidth = false;
  std::shared_ptr<TLazyTable<TAsciiPrimaries>> FAscii = std::make_shared<TLazyTable<TAsciiPrimaries>>();
  std::shared_ptr<TLazyTable<TCharacterPrimaries>> FCharacters = std::make_shared<TLazyTable<TCharacterPrimaries>>();
  std::shared_ptr<TLazyTable<TWeighedTogether>> FTogether = std::make_shared<TLazyTable<TWeighedTogether>>();
  mutable std::u16string FScratchA;
  mutable std::u16string FScratchB;
  mutable std::vector<std::uint8_t> FKeyA;
  mutable std::vector<std::uint8_t> FKeyB;
  mutable std::string FNameA;
  mutable std::string FNameB;
};

// The collator a sort uses, for texts in `codePage`: the collation of
// `icuLocale` (see ResolveCollationName), else the locale environment's;
// blind to case and width where `ignoreCase` asks.
TCollator SortCollator(const std::optional<std::string>& icuLocale, const TCodePage& codePage, bool ignoreCase);

}  // namespace lorvane
