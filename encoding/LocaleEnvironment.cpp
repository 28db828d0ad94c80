/*
 * Derives the collation locale, the character locale and the character set from the POSIX locale
 * variables. Each takes the first non-empty variable in its own order and cuts out the part it
 * needs.
 */
#include "encoding/LocaleEnvironment.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "encoding/EncodingNames.h"

namespace lorvane {

namespace {

std::string FirstSet(const TGetEnv& getEnv, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getEnv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool IsPlainCLocale(std::string_view value) { return value.empty() || value == "C" || value == "POSIX"; }

// The language and region part of the first set variable.
std::string LanguageOf(const TGetEnv& getEnv, std::initializer_list<const char*> names) {
  const std::string value = FirstSet(getEnv, names);
  // With neither mark present the whole value is kept; "C.UTF-8" is cut to "C" and so gives an
  // empty name.
  const std::string language = value.substr(0, value.find_first_of(".@"));
  return IsPlainCLocale(language) ? std::string() : language;
}

}  // namespace

const char* ProcessEnv(const char* name) { return std::getenv(name); }

std::string CollationLocaleName(const TGetEnv& getEnv) { return LanguageOf(getEnv, {"LC_ALL", "LC_COLLATE", "LANG"}); }

std::string CharacterLocaleName(const TGetEnv& getEnv) { return LanguageOf(getEnv, {"LC_ALL", "LC_CTYPE", "LANG"}); }

std::string CodePageName(const TGetEnv& getEnv) {
  const std::string value = FirstSet(getEnv, {"LC_ALL", "LC_CTYPE", "LANG"});
  if (IsPlainCLocale(value)) return Utf8Name;
  const auto dot = value.find('.');
  if (dot == std::string::npos) return Utf8Name;
  // In "zh_CN.GB18030@x" the dot is at 5 and the "@" at 13, so 7 characters are taken; without an
  // "@" the count is huge and substr stops at the end.
  const std::string charset = value.substr(dot + 1, value.find('@', dot) - dot - 1);
  return charset.empty() ? std::string(Utf8Name) : charset;
}

}  // namespace lorvane
