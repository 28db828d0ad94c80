#pragma once

#include <string>
#include <string_view>

namespace lorvane {

// A collation named by the user, as ICU's locale ID, or why it names none.
struct TCollationName {
  std::string IcuLocale;  // "zh@collation=stroke"; "" is ICU's root order
  std::string Error;      // one line naming the part that is wrong, when not Ok
  bool Ok() const { return Error.empty(); }
};

// The private-use subtag that asks the pinyin order for ICU's own reading of
// each character rather than the reading of words: "zh-u-co-pinyin-x-chars",
// which ICU spells "zh@collation=pinyin;x=chars".
inline constexpr const char* PrivateUseKeyword = "x";
inline constexpr const char* CharacterReadingSubtag = "chars";

// Resolves a BCP 47 tag ("zh-u-co-stroke", "de-u-co-phonebk", "sv") or an
// ICU locale ID ("zh@collation=stroke", "zh_TW") to the ICU locale ID of a
// collation that ICU has. "root" and "und" name the root order. A language
// ICU has no data for, or a collation type ICU does not know for that
// language, is an error: ucol_open would quietly fall back to the root
// order or to the language's standard one, sorting in an order nobody asked for.
// "zh-u-co-gbstroke" names the national standard's stroke order (see
// OpenNationalStrokeOrder), which the collator builds itself. The only
// private-use subtag is "x-chars", with an order by pinyin.
TCollationName ResolveCollationName(std::string_view name);

}  // namespace lorvane
