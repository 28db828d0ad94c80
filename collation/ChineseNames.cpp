#include "collation/ChineseNames.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uscript.h>

#include <array>

#include "collation/PinyinWords.h"
#include "collation/ReadingTable.h"

namespace lorvane {

namespace {

// U+FFFE, the character with the lowest weight.
constexpr std::string_view Separator = "\xEF\xBF\xBE";

// Blanks that may stand around a name in a field: space, tab, no-break
// space and the ideographic space.
constexpr std::array<std::string_view, 4> Blanks{" ", "\t", "\xC2\xA0", "\xE3\x80\x80"};

std::string_view Trimmed(std::string_view text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view blank : Blanks) {
      while (text.starts_with(blank)) {
        text.remove_prefix(blank.size());
        trimmed = true;
      }
      while (text.ends_with(blank)) {
        text.remove_suffix(blank.size());
        trimmed = true;
      }
    }
  }
  return text;
}

// Whether UTF-8 `text` holds a compatibility ideograph (U+F900–U+FAFF,
// U+2F800–U+2FA1F), each of which is canonically another character.
bool HasCompatibilityIdeograph(std::string_view text) {
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if ((lead == 0xEF && next >= 0xA4 && next <= 0xAB) || (lead == 0xF0 && next == 0xAF)) return true;
  }
  return false;
}

// `text` in its canonical composed form, in `normal`; false where ICU cannot make it.
bool Normalized(std::string_view text, std::string& normal) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(error);
  if (U_FAILURE(error)) return false;
  normal.clear();
  icu::StringByteSink<std::string> sink(&normal);
  nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, nullptr, error);
  return U_SUCCESS(error);
}

bool IsHan(char32_t c) {
  UErrorCode error = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &error) == USCRIPT_HAN && U_SUCCESS(error);
}

// A name's surname: its length in bytes and, by sound, the text it is read as.
struct TSurname {
  std::size_t Length = 0;
  std::string_view Reading;
};

// The surname `name` starts with, whose first character is `firstLength`
// bytes long: a surname of the table where more follows it (a compound one
// with nothing after it is more likely a surname and a given name), else
// the first character, read as the table or the reading of characters says.
TSurname SurnameOf(std::string_view name, std::size_t firstLength, bool words) {
  const TReadingTable& surnames = TReadingTable::Surnames();
  const auto never = [](char32_t) { return false; };
  const TReadingTable::TMatch match = surnames.LongestAt(name, 0, never);
  if (match.Length > 0 && match.Length < name.size()) return {match.Length, match.Key};
  const std::string_view first = name.substr(0, firstLength);
  if (const std::string_view* reading = surnames.KeyOf(first)) return {firstLength, *reading};
  if (words) {
    if (const std::string_view* reading = TReadingTable::PinyinWords().KeyOf(first)) return {firstLength, *reading};
  }
  return {firstLength, first};
}

}  // namespace

bool RewriteChineseName(std::string_view name, const TNameRule& rule, std::string& keyed) {
  const std::string_view written = name;
  name = Trimmed(name);
  const bool trimmed = name.size() != written.size();
  thread_local std::string normal;
  if (HasCompatibilityIdeograph(name) && Normalized(name, normal)) name = normal;

  char32_t first = 0;
  const std::size_t firstLength = NextCodePoint(name, 0, first);
  if (name.empty() || !IsHan(first) || firstLength >= name.size()) return false;

  const TSurname surname = SurnameOf(name, firstLength, rule.Words);
  const std::string_view given = name.substr(surname.Length);
  thread_local std::string readGiven;
  const bool givenRead = rule.Words && ReadAsWords(given, false, readGiven);
  char32_t second = 0;
  const bool singleGiven = NextCodePoint(given, 0, second) == given.size();

  keyed.clear();
  if (rule.BySound) {
    keyed += surname.Reading;
    keyed += Separator;
  }
  keyed += name.substr(0, surname.Length);
  keyed += Separator;
  if (rule.SingleFirst && singleGiven) keyed += Separator;
  keyed += givenRead ? std::string_view(readGiven) : given;
  // What was dropped or read otherwise could make the text another name's.
  if (givenRead || trimmed || name.find(Separator) != std::string_view::npos) {
    keyed += Separator;
    keyed += written;
  }
  return true;
}

}  // namespace lorvane
