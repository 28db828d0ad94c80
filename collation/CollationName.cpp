#include "collation/CollationName.h"

#include <unicode/ucol.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

#include <memory>

namespace lorvane {

namespace {

constexpr const char* CollationKeyword = "collation";
constexpr const char* RootLanguage = "root";
// Room for any locale ID ICU builds (it limits them to 157 bytes).
constexpr int32_t LocaleIdCapacity = ULOC_FULLNAME_CAPACITY + ULOC_KEYWORD_AND_VALUES_CAPACITY;

TCollationName Refused(std::string error) { return {{}, std::move(error)}; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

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
  if (!type.empty() && !HasCollationType(id, type)) {
    return Refused("unknown collation type " + Quoted(type) + " for language " +
                   Quoted(language.empty() ? RootLanguage : language) + " in collation " + Quoted(name));
  }
  return {language == RootLanguage ? "" : id, {}};
}

}  // namespace lorvane
