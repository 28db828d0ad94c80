#include "collation/CollationName.h"

#include <unicode/ucol.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "collation/NationalStrokeOrder.h"
#include "collation/PinyinWords.h"

namespace lorvane {

namespace {

constexpr const char* CollationKeyword = "collation";
constexpr const char* RootLanguage = "root";
// Room for any locale ID ICU builds (it limits them to 157 bytes).
constexpr int32_t LocaleIdCapacity = ULOC_FULLNAME_CAPACITY + ULOC_KEYWORD_AND_VALUES_CAPACITY;

TCollationName Refused(std::string error) { return {{}, std::move(error)}; }

// A name is echoed no longer than this in a message; a longer one is cut,
// between characters, and ends in an ellipsis.
constexpr std::size_t LongestQuoted = 64;

std::string Quoted(std::string_view text) {
  if (text.size() <= LongestQuoted) return "'" + std::string(text) + "'";
  std::size_t cut = LongestQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "'" + std::string(text.substr(0, cut)) + "…'";
}

bool IsTag(std::string_view name) { return name.find_first_of("_@") == std::string_view::npos; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// How the user spelled ICU's `keyword` and its value in `name`: in a tag,
// the Unicode extension key ("co") and its type subtags ("phonebk", or none
// at all); in an ICU name, the keyword and value as typed. Empty where
// `name` does not spell it.
std::pair<std::string, std::string> TypedKeyword(std::string_view name, const std::string& keyword) {
  std::vector<std::string_view> parts;
  const bool tag = IsTag(name);
  if (tag) {
    const char* key = uloc_toUnicodeLocaleKey(keyword.c_str());
    if (key == nullptr) return {};
    std::vector<std::string_view> subtags;
    for (std::size_t start = 0; start <= name.size();) {
      const std::size_t end = std::min(name.find('-', start), name.size());
      subtags.push_back(name.substr(start, end - start));
      start = end + 1;
    }
    const auto u = std::find_if(subtags.begin(), subtags.end(), [](std::string_view t) { return SameLetters(t, "u"); });
    for (auto at = u; at != subtags.end(); ++at) {
      if (at == u || !SameLetters(*at, key)) continue;
      std::string type;
      for (auto next = at + 1; next != subtags.end() && next->size() > 2; ++next) {
        type += (type.empty() ? "" : "-") + std::string(*next);
      }
      return {std::string(*at), type};
    }
    return {};
  }
  const std::size_t at = name.find('@');
  if (at == std::string_view::npos) return {};
  for (std::size_t start = at + 1; start <= name.size();) {
    const std::size_t end = std::min(name.find(';', start), name.size());
    const std::string_view pair = name.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && SameLetters(pair.substr(0, equals), keyword)) {
      return {std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1))};
    }
    start = end + 1;
  }
  return {};
}

// Whether ICU opens a collator for `localeId` at all: it refuses a value it
// does not know for a setting (colStrength=bogus) and an ID it cannot
// parse, where a plain open would fall back to the root order.
bool Opens(const std::string& localeId) {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open(localeId.c_str(), &error), ucol_close);
  return U_SUCCESS(error) && collator != nullptr;
}

// Why ICU opens no collator for `id`, resolved from `name`: the first
// setting it refuses on its own, or the name as a whole.
std::string WhyNotOpened(std::string_view name, const std::string& id, const std::string& language) {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UEnumeration, decltype(&uenum_close)> keywords(uloc_openKeywords(id.c_str(), &error),
                                                                       uenum_close);
  while (U_SUCCESS(error) && keywords != nullptr) {
    const char* keyword = uenum_next(keywords.get(), nullptr, &error);
    if (keyword == nullptr || U_FAILURE(error)) break;
    char value[ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
    UErrorCode valueError = U_ZERO_ERROR;
    uloc_getKeywordValue(id.c_str(), keyword, value, ULOC_KEYWORD_AND_VALUES_CAPACITY, &valueError);
    if (U_FAILURE(valueError) || Opens(language + "@" + keyword + "=" + value)) continue;
    const auto [key, typed] = TypedKeyword(name, keyword);
    if (key.empty()) break;
    return "unknown value " + Quoted(typed) + " for " + Quoted(key) + " in collation " + Quoted(name);
  }
  return "malformed collation name " + Quoted(name);
}

// The ICU locale ID that `name` spells, either way; empty when it spells none.
std::string LocaleId(const std::string& name) {
  char id[LocaleIdCapacity] = {};
  UErrorCode error = U_ZERO_ERROR;
  // An ICU ID has "_" or "@" where a tag has "-"; a tag is read whole or not at all.
  if (name.find_first_of("_@") != std::string::npos) {
    uloc_canonicalize(name.c_str(), id, LocaleIdCapacity, &error);
  } else {
    int32_t parsed = 0;
    uloc_forLanguageTag(name.c_str(), id, LocaleIdCapacity, &parsed, &error);
    if (static_cast<std::size_t>(parsed) != name.size()) return {};
  }
  if (U_FAILURE(error) || error == U_STRING_NOT_TERMINATED_WARNING) return {};
  return id;
}

std::string Language(const std::string& localeId) {
  char language[ULOC_LANG_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  uloc_getLanguage(localeId.c_str(), language, ULOC_LANG_CAPACITY, &error);
  return U_SUCCESS(error) ? language : "";
}

std::string CollationType(const std::string& localeId) {
  char type[ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  uloc_getKeywordValue(localeId.c_str(), CollationKeyword, type, ULOC_KEYWORD_AND_VALUES_CAPACITY, &error);
  return U_SUCCESS(error) ? type : "";
}

// Whether ICU has collation data for `language`: its collator then names a
// locale it is valid for other than the root (the language itself, or the
// one ICU maps it to: yue to zh_Hant).
bool HasLanguage(const std::string& language) {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open(language.c_str(), &error), ucol_close);
  if (U_FAILURE(error) || collator == nullptr) return false;
  const char* valid = ucol_getLocaleByType(collator.get(), ULOC_VALID_LOCALE, &error);
  return U_SUCCESS(error) && valid != nullptr && !Language(valid).empty() && Language(valid) != RootLanguage;
}

// Whether `type` is one of the collation types ICU has for `localeId`.
bool HasCollationType(const std::string& localeId, const std::string& type) {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UEnumeration, decltype(&uenum_close)> types(
      ucol_getKeywordValuesForLocale(CollationKeyword, localeId.c_str(), false, &error), uenum_close);
  if (U_FAILURE(error) || types == nullptr) return false;
  while (const char* known = uenum_next(types.get(), nullptr, &error)) {
    if (U_FAILURE(error)) return false;
    if (type == known) return true;
  }
  return false;
}

// Whether `localeId` names a setting other than its collation type.
bool HasOtherKeywords(const std::string& localeId) {
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UEnumeration, decltype(&uenum_close)> keywords(uloc_openKeywords(localeId.c_str(), &error),
                                                                       uenum_close);
  return U_SUCCESS(error) && keywords != nullptr && uenum_count(keywords.get(), &error) > 1;
}

// The national stroke order is this program's own, not ICU's: for Chinese
// only, and with none of ICU's settings beside it.
TCollationName ResolveNationalStrokeOrder(std::string_view name, const std::string& localeId,
                                          const std::string& language) {
  if (language != "zh") {
    return Refused("the collation type " + Quoted(NationalStrokeType) + " is for language 'zh' only, in collation " +
                   Quoted(name));
  }
  if (HasOtherKeywords(localeId)) {
    return Refused("the collation type " + Quoted(NationalStrokeType) + " takes no other settings, in collation " +
                   Quoted(name));
  }
  return {localeId, {}};
}

std::string PrivateUse(const std::string& localeId) {
  char value[ULOC_KEYWORD_AND_VALUES_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  uloc_getKeywordValue(localeId.c_str(), PrivateUseKeyword, value, ULOC_KEYWORD_AND_VALUES_CAPACITY, &error);
  return U_SUCCESS(error) ? value : "";
}

// Why the private-use part of `localeId` names nothing this program has,
// or "" where it does or there is none. ICU itself would ignore it.
std::string WhyNotPrivateUse(std::string_view name, const std::string& localeId) {
  const std::string subtag = PrivateUse(localeId);
  if (subtag.empty()) return {};
  if (subtag != CharacterReadingSubtag) {
    return "unknown private-use subtag " + Quoted(subtag) + " in collation " + Quoted(name) + " (only '" +
           CharacterReadingSubtag + "' is known)";
  }
  UErrorCode error = U_ZERO_ERROR;
  const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open(localeId.c_str(), &error), ucol_close);
  if (U_FAILURE(error) || collator == nullptr || !OrdersByPinyin(*collator)) {
    return "the private-use subtag " + Quoted(CharacterReadingSubtag) + " is for the pinyin order only, in collation " +
           Quoted(name);
  }
  return {};
}

}  // namespace

TCollationName ResolveCollationName(std::string_view name) {
  if (name.empty()) return Refused("the collation name is empty");
  const std::string id = LocaleId(std::string(name));
  if (id.empty() && name != "und") return Refused("malformed collation name " + Quoted(name));
  const std::string language = Language(id);
  if (!language.empty() && language != RootLanguage && !HasLanguage(language)) {
    return Refused("unknown language " + Quoted(language) + " in collation " + Quoted(name));
  }
  const std::string type = CollationType(id);
  if (type == NationalStrokeType) return ResolveNationalStrokeOrder(name, id, language);
  if (!type.empty() && !HasCollationType(id, type)) {
    // Named as typed: a tag's "co" with no type is "yes" to ICU.
    const auto [key, typed] = TypedKeyword(name, CollationKeyword);
    const std::string what = key.empty() ? Quoted(type) : typed.empty() ? "" : Quoted(typed);
    return Refused((what.empty() ? "no collation type after " + Quoted(key)
                                 : "unknown collation type " + what + " for language " +
                                       Quoted(language.empty() ? RootLanguage : language)) +
                   " in collation " + Quoted(name));
  }
  if (!Opens(id)) return Refused(WhyNotOpened(name, id, language.empty() ? RootLanguage : language));
  if (std::string why = WhyNotPrivateUse(name, id); !why.empty()) return Refused(std::move(why));
  // The root order with settings keeps them ("root-u-ks-level1"), as "und" does.
  return {id == RootLanguage ? "" : id, {}};
}

}  // namespace lorvane
