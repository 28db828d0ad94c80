#include "encoding/TextEncoding.h"

#include <uchardet.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "encoding/Converter.h"
#include "encoding/EncodingNames.h"
#include "encoding/TextCheck.h"
#include "encoding/Utf16Readings.h"
#include "encoding/Utf8Check.h"

namespace lorvane {

namespace {

// The most bytes a character takes in any encoding read here: a fault this
// near a file's end lies in its last character.
constexpr std::size_t LongestCharacter = 4;

struct TMark {
  std::string_view Bytes;
  const char* Encoding;
};

// Longest first: a UTF-32LE mark starts like a UTF-16LE one.
constexpr TMark Marks[] = {
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {"\xEF\xBB\xBF", Utf8Name},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

struct TLegacyChoice {
  std::string_view LocalePrefix;
  std::vector<const char*> Encodings;
};

// What files written under each language usually are when they are not
// Unicode; the first entry whose prefix matches the locale counts.
const TLegacyChoice LegacyChoices[] = {
    {"zh_TW", {"Big5"}},        {"zh_HK", {"Big5-HKSCS", "Big5"}}, {"zh_MO", {"Big5"}},
    {"zh", {"GB18030", "GBK"}}, {"ja", {"Shift_JIS", "EUC-JP"}},   {"ko", {"EUC-KR", "windows-949"}},
    {"", {"windows-1252"}},
};

// The detector's names for what the locale table calls otherwise, or for
// sets that a superset reads just the same.
std::vector<std::string> FromDetectorName(const std::string& name) {
  if (name == "GB2312" || name == "GBK" || name == "GB18030") return {"GB18030", "GBK"};
  if (name == "ISO-8859-1") return {"windows-1252", "ISO-8859-1"};
  if (name == "UHC") return {"windows-949"};
  if (name.empty() || name == "ASCII") return {};
  return {name};
}

// The standard name of the converter, as users know it.
std::string StandardName(const UConverter* converter) {
  UErrorCode error = U_ZERO_ERROR;
  const char* icuName = ucnv_getName(converter, &error);
  for (const char* standard : {"MIME", "IANA"}) {
    UErrorCode lookup = U_ZERO_ERROR;
    const char* name = ucnv_getStandardName(icuName, standard, &lookup);
    if (U_SUCCESS(lookup) && name != nullptr) return name;
  }
  return icuName;
}

const TMark* FindMark(std::string_view bytes) {
  for (const TMark& mark : Marks) {
    if (bytes.starts_with(mark.Bytes)) return &mark;
  }
  return nullptr;
}

// Whether a file with `mark` is one of the files the named converter reads.
bool MarkFits(const UConverter* named, const TMark& mark) {
  const TConverter marked = OpenConverter(mark.Encoding);
  const UConverterType namedType = ucnv_getType(named);
  const UConverterType markType = ucnv_getType(marked.get());
  if (namedType == markType) return true;
  if (namedType == UCNV_UTF16) return markType == UCNV_UTF16_LittleEndian || markType == UCNV_UTF16_BigEndian;
  if (namedType == UCNV_UTF32) return markType == UCNV_UTF32_LittleEndian || markType == UCNV_UTF32_BigEndian;
  return false;
}

TEncodingDecision Refused(std::string reason, TFailureDetail detail) {
  TEncodingDecision decision;
  decision.Error = std::move(reason);
  decision.ErrorDetail = std::move(detail);
  return decision;
}

TEncodingDecision InvalidBytes(const std::string& encoding, const TTextCheck& check, std::size_t markLength) {
  TFailureDetail detail = FailureOf(TFailureKind::InvalidBytes, encoding);
  detail.ByteOffset = check.BadOffset + static_cast<std::int64_t>(markLength);
  detail.Truncated = check.Truncated;
  std::string reason = "not valid " + encoding + " at byte offset " + std::to_string(detail.ByteOffset);
  if (check.Truncated) reason += " (the file ends inside a character)";
  return Refused(reason, detail);
}

// Whether `refusal` of the file (no mark) finds it valid but for its last
// character, which is cut short or none of the encoding's, after text
// beyond ASCII: a file in that encoding whose end was damaged, which is
// refused as that encoding's rather than read as some other's.
bool OnlyTheEndIsDamaged(TEncodingInput& file, const TEncodingDecision& refusal) {
  if (refusal.ErrorDetail.Kind != TFailureKind::InvalidBytes) return false;
  const std::int64_t fault = refusal.ErrorDetail.ByteOffset;
  if (fault + static_cast<std::int64_t>(LongestCharacter) < file.TextEnd()) return false;
  return file.HasByteBeyondAscii(fault);
}

// The decision for the file in `name` when the whole file decodes in it.
bool Decides(TEncodingInput& file, const std::string& name, TEncodingSource source, std::size_t markLength,
             char splitChar, TEncodingDecision& decision, TEncodingDecision* whyNot = nullptr) {
  const TConverter converter = OpenConverter(name);
  if (!converter) return false;
  const std::string standard = StandardName(converter.get());
  const TTextCheck check = file.Check(markLength, name, splitChar);
  if (!check.Valid) {
    if (whyNot != nullptr) *whyNot = InvalidBytes(standard, check, markLength);
    return false;
  }
  decision.Name = standard;
  decision.Source = source;
  decision.MarkLength = markLength;
  decision.SplitsBytewise = check.SplitsBytewise;
  decision.MultiByte = ucnv_getMaxCharSize(converter.get()) > 1;
  return true;
}

TEncodingDecision DecideNamed(TEncodingInput& file, const std::string& named, char splitChar) {
  const TConverter converter = OpenConverter(named);
  if (!converter) {
    return Refused("unknown encoding '" + named + "'", FailureOf(TFailureKind::UnknownEncoding, named));
  }
  std::string name = named;
  std::size_t markLength = 0;
  if (const TMark* mark = FindMark(file.Start()); mark != nullptr && MarkFits(converter.get(), *mark)) {
    name = mark->Encoding;
    markLength = mark->Bytes.size();
  } else if (ucnv_getType(converter.get()) == UCNV_UTF16) {
    name = "UTF-16BE";  // what a UTF-16 file without a mark is taken to be
  } else if (ucnv_getType(converter.get()) == UCNV_UTF32) {
    name = "UTF-32BE";
  }
  TEncodingDecision decision;
  TEncodingDecision whyNot;
  if (!Decides(file, name, TEncodingSource::Named, markLength, splitChar, decision, &whyNot)) return whyNot;
  return decision;
}

std::string DetectorGuess(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                          uchardet_delete);
  const std::string_view sample = bytes.substr(0, EncodingSampleBytes);
  if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) return {};
  uchardet_data_end(detector.get());
  return uchardet_get_charset(detector.get());
}

int MaxCharSize(const std::string& encoding) {
  const TConverter converter = OpenConverter(encoding);
  return converter ? ucnv_getMaxCharSize(converter.get()) : 0;
}

const std::vector<const char*>& LegacyEncodingsFor(const std::string& localeName) {
  for (const TLegacyChoice& choice : LegacyChoices) {
    if (std::string_view(localeName).starts_with(choice.LocalePrefix)) return choice.Encodings;
  }
  return LegacyChoices[std::size(LegacyChoices) - 1].Encodings;
}

// The decision DecideEncoding takes before it looks at the separator.
TEncodingDecision DecideFromBytes(TEncodingInput& file, const TEncodingRequest& request, char splitChar);

// A whole file that is in memory.
class TBytesInput final : public TEncodingInput {
 public:
  explicit TBytesInput(std::string_view bytes) : FBytes(bytes) {}
  std::string_view Start() const override { return FBytes.substr(0, EncodingSampleBytes); }
  TTextCheck Check(std::size_t skip, const std::string& encoding, char splitChar) override {
    return CheckText(FBytes.substr(skip), encoding, splitChar);
  }
  bool IsUtf8(std::size_t skip) override { return IsValidUtf8(FBytes.substr(skip)); }
  std::int64_t TextEnd() override { return static_cast<std::int64_t>(FBytes.find_last_not_of("\r\n") + 1); }
  bool HasByteBeyondAscii(std::int64_t before) override {
    const std::string_view head = FBytes.substr(0, static_cast<std::size_t>(before));
    return std::any_of(head.begin(), head.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }

 private:
  std::string_view FBytes;
};

}  // namespace

const char* EncodingSourceName(TEncodingSource source) {
  switch (source) {
    case TEncodingSource::Mark: return "mark";
    case TEncodingSource::Locale: return "locale";
    case TEncodingSource::Detected: return "detected";
    case TEncodingSource::Named: return "named";
  }
  return "";
}

bool IsKnownEncoding(const std::string& name) { return OpenConverter(name) != nullptr; }

TEncodingDecision DecideEncoding(std::string_view bytes, const TEncodingRequest& request, char splitChar) {
  TBytesInput file(bytes);
  return DecideEncoding(file, request, splitChar);
}

TEncodingDecision DecideEncoding(TEncodingInput& file, const TEncodingRequest& request, char splitChar) {
  TEncodingDecision decision = DecideFromBytes(file, request, splitChar);
  // In an encoding of several bytes a character, a byte beyond ASCII is a
  // piece of characters, never a character of its own: cut at, it would
  // split characters (as in GBK) or never match at all (as in UTF-8).
  const auto separator = static_cast<unsigned char>(splitChar);
  if (decision.Error.empty() && decision.MultiByte && separator >= 0x80) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "0x%02X", separator);
    return Refused("the separator byte " + std::string(hex) + " is not a character of " + decision.Name +
                       ": use an ASCII character as the separator in a " + decision.Name + " file",
                   FailureOf(TFailureKind::SeparatorNotAscii, decision.Name));
  }
  return decision;
}

namespace {

TEncodingDecision DecideFromBytes(TEncodingInput& file, const TEncodingRequest& request, char splitChar) {
  if (!request.Named.empty() && request.Named != "auto") return DecideNamed(file, request.Named, splitChar);

  const std::string_view fileStart = file.Start();
  TEncodingDecision decision;
  if (const TMark* mark = FindMark(fileStart); mark != nullptr) {
    const std::string encoding = mark->Encoding;
    if (encoding.starts_with("UTF-32")) {
      return Refused("the file starts with a " + encoding + " byte-order mark; UTF-32 files are not supported",
                     FailureOf(TFailureKind::Utf32Mark, encoding));
    }
    if (encoding == Utf8Name && file.IsUtf8(mark->Bytes.size())) {
      decision.Name = encoding;
      decision.Source = TEncodingSource::Mark;
      decision.MarkLength = mark->Bytes.size();
      decision.MultiByte = true;
      return decision;
    }
    TEncodingDecision whyNot;
    if (!Decides(file, encoding, TEncodingSource::Mark, mark->Bytes.size(), splitChar, decision, &whyNot)) {
      return whyNot;
    }
    return decision;
  }

  // NUL bytes are valid in every locale's character set, so UTF-16 is told
  // before that set is asked; once told, it is refused where it does not
  // decode rather than read as something else.
  if (const char* utf16 = Utf16ByItsReadings(fileStart); utf16 != nullptr) {
    TEncodingDecision whyNot;
    if (!Decides(file, utf16, TEncodingSource::Detected, 0, splitChar, decision, &whyNot)) return whyNot;
    return decision;
  }

  const TConverter locale = OpenConverter(request.LocaleCodePage);
  const bool localeIsUtf8 = !locale || ucnv_getType(locale.get()) == UCNV_UTF8;
  const std::string localeCodePage = locale ? request.LocaleCodePage : Utf8Name;
  if (localeIsUtf8 && file.IsUtf8(0)) {
    decision.Name = Utf8Name;
    decision.MultiByte = true;
    return decision;
  }
  TEncodingDecision whyNot;
  if (Decides(file, localeCodePage, TEncodingSource::Locale, 0, splitChar, decision, &whyNot)) return decision;
  if (OnlyTheEndIsDamaged(file, whyNot)) return whyNot;

  // The detector names a single-byte set when it cannot tell, as on a few
  // short lines; a file that the locale's own multi-byte encoding reads
  // whole is then far more likely to be in it.
  const std::vector<std::string> guesses = FromDetectorName(DetectorGuess(fileStart));
  const std::vector<const char*>& legacy = LegacyEncodingsFor(request.LocaleName);
  const bool localeFirst = !guesses.empty() && MaxCharSize(guesses.front()) == 1 && MaxCharSize(legacy.front()) > 1;
  std::vector<std::string> candidates(legacy.begin(), legacy.end());
  candidates.insert(localeFirst ? candidates.end() : candidates.begin(), guesses.begin(), guesses.end());
  // A candidate that reads all but a damaged end decides as surely as one
  // that reads the whole file, and the file is then refused in it.
  for (const std::string& candidate : candidates) {
    TEncodingDecision refusal;
    if (Decides(file, candidate, TEncodingSource::Detected, 0, splitChar, decision, &refusal)) return decision;
    if (OnlyTheEndIsDamaged(file, refusal)) return refusal;
  }

  // Nothing reads the whole file: it is taken as the locale's, as it stands.
  const TConverter fallback = OpenConverter(localeCodePage);
  decision = TEncodingDecision();
  decision.Name = StandardName(fallback.get());
  decision.MultiByte = ucnv_getMaxCharSize(fallback.get()) > 1;
  return decision;
}

}  // namespace

}  // namespace lorvane
