#pragma once

#include <functional>
#include <string>

namespace lorvane {

// Looks up an environment variable; null when it is not set.
using TGetEnv = std::function<const char*(const char*)>;

// The process's own environment.
const char* ProcessEnv(const char* name);

// The ICU locale that collates the texts: from LC_ALL, else LC_COLLATE, else
// LANG (unset and empty variables are skipped), the part before any "." or
// "@" ("zh_CN.UTF-8" gives "zh_CN"). Empty, "C" and "POSIX" give "", ICU's
// root collation. Deliberately independent of which glibc locales exist.
std::string CollationLocaleName(const TGetEnv& getEnv = ProcessEnv);

// The language and region of the character-type locale: from LC_ALL, else
// LC_CTYPE, else LANG, the part before any "." or "@" ("zh_CN.GBK" gives
// "zh_CN"); empty for "C" and "POSIX".
std::string CharacterLocaleName(const TGetEnv& getEnv = ProcessEnv);

// The character set of the texts: from LC_ALL, else LC_CTYPE, else LANG, the
// part after the "." up to any "@" ("zh_CN.GB18030" gives "GB18030"). A value
// without one, "C" and "POSIX" give "UTF-8".
std::string CodePageName(const TGetEnv& getEnv = ProcessEnv);

}  // namespace lorvane
