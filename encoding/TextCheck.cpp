#include "encoding/TextCheck.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "encoding/Converter.h"
#include "support/ParallelFor.h"

namespace lorvane {

namespace {

constexpr std::size_t DecodeChunkUnits = 1 << 16;
// Below this a file is checked in one piece.
constexpr std::size_t ParallelBytes = std::size_t{4} << 20;
constexpr std::size_t MaxShares = 8;

// How often each of the characters the loader cuts at occurs: LF, CR, NUL
// (which ends a field's text) and the separator.
class TCutCounts {
 public:
  explicit TCutCounts(char splitChar) {
    FKindOf.fill(NoKind);
    FKindOf['\n'] = 0;
    FKindOf['\r'] = 1;
    FKindOf['\0'] = 2;
    // A separator beyond ASCII is one byte only in a single-byte code page,
    // where every byte is a character of its own anyway.
    const auto separator = static_cast<unsigned char>(splitChar);
    if (separator != 0 && separator < FKindOf.size()) FKindOf[separator] = 3;
  }

  template <typename TUnit>
  void Add(const TUnit* begin, const TUnit* end) {
    for (const TUnit* unit = begin; unit != end; ++unit) {
      const auto value = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<TUnit>>(*unit));
      if (value < 0x80) ++FCounts[FKindOf[value]];
    }
  }

  void Add(const TCutCounts& other) {
    for (std::size_t kind = 0; kind < FCounts.size(); ++kind) FCounts[kind] += other.FCounts[kind];
  }

  bool operator==(const TCutCounts& other) const {
    return std::equal(FCounts.begin(), FCounts.begin() + NoKind, other.FCounts.begin());
  }

 private:
  static constexpr std::uint8_t NoKind = 4;
  std::array<std::uint8_t, 0x80> FKindOf{};
  std::array<std::int64_t, NoKind + 1> FCounts{};
};

// What decoding one share of a file found.
struct TPieceCheck {
  explicit TPieceCheck(char splitChar) : Decoded(splitChar), Raw(splitChar) {}
  bool Valid = false;
  std::int64_t BadOffset = 0;
  bool Truncated = false;
  TCutCounts Decoded;
  TCutCounts Raw;
};

// Decodes `bytes`, the next ones after `done` already decoded, into
// `result`; `last` ends the text. False once a sequence does not decode.
bool DecodeMore(UConverter* converter, std::string_view bytes, std::int64_t done, bool last, bool countRaw,
                TPieceCheck& result) {
  // No encoding gives more UTF-16 units than bytes, bar a substitute or two.
  std::u16string chunk(std::min(DecodeChunkUnits, bytes.size() + 16), u'\0');
  const char* source = bytes.data();
  const char* const sourceEnd = bytes.data() + bytes.size();
  for (;;) {
    UChar* target = chunk.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, chunk.data() + chunk.size(), &source, sourceEnd, nullptr, last, &error);
    result.Decoded.Add(chunk.data(), target);
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_SUCCESS(error)) break;
    char invalid[32];
    int8_t invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter, invalid, &invalidLength, &ignored);
    result.BadOffset = done + (source - bytes.data()) - (U_SUCCESS(ignored) ? invalidLength : 0);
    result.Truncated = error == U_TRUNCATED_CHAR_FOUND;
    return false;
  }
  if (countRaw) result.Raw.Add(bytes.data(), bytes.data() + bytes.size());
  return true;
}

void CheckPiece(std::string_view bytes, const std::string& encoding, bool countRaw, TPieceCheck& result) {
  const TConverter converter = OpenConverter(encoding, TConverterStops::AtBadBytes);
  if (!converter) return;
  result.Valid = DecodeMore(converter.get(), bytes, 0, true, countRaw, result);
}

}  // namespace

bool HasStatelessBytes(const UConverter* converter) {
  switch (ucnv_getType(converter)) {
    case UCNV_SBCS:
    case UCNV_DBCS:
    case UCNV_MBCS:
    case UCNV_LATIN_1:
    case UCNV_US_ASCII:
    case UCNV_UTF8: return true;
    default: return false;
  }
}

TTextCheck CheckText(std::string_view bytes, const std::string& encoding, char splitChar) {
  TTextCheck check;
  const TConverter converter = OpenConverter(encoding, TConverterStops::AtBadBytes);
  if (!converter) return check;
  const bool stateless = HasStatelessBytes(converter.get());

  // A multi-byte code page decodes slowly, and a large file's lines decode
  // on their own: they are checked side by side, a share per processor.
  std::vector<std::string_view> pieces;
  const bool sideBySide = stateless && ucnv_getMaxCharSize(converter.get()) > 1 && bytes.size() >= ParallelBytes;
  const std::size_t shares = sideBySide ? std::clamp<std::size_t>(ProcessorCount(), 1, MaxShares) : 1;
  for (std::size_t start = 0, k = 1; start < bytes.size() || pieces.empty(); ++k) {
    std::size_t end = k == shares ? bytes.size() : bytes.find('\n', bytes.size() / shares * k);
    end = end == std::string_view::npos ? bytes.size() : std::max(end + 1, start);
    pieces.push_back(bytes.substr(start, end - start));
    start = end;
  }
  std::vector<TPieceCheck> results(pieces.size(), TPieceCheck(splitChar));
  ParallelFor(pieces.size(), [&](std::size_t k) { CheckPiece(pieces[k], encoding, stateless, results[k]); });

  TCutCounts decoded(splitChar);
  TCutCounts raw(splitChar);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const TPieceCheck& result = results[k];
    if (!result.Valid) {
      check.BadOffset = (pieces[k].data() - bytes.data()) + result.BadOffset;
      check.Truncated = result.Truncated;
      return check;
    }
    decoded.Add(result.Decoded);
    raw.Add(result.Raw);
  }
  check.Valid = true;
  check.SplitsBytewise = stateless && raw == decoded;
  return check;
}

struct TTextChecker::TState {
  TState(const std::string& encoding, char splitChar)
      : Converter(OpenConverter(encoding, TConverterStops::AtBadBytes)), Piece(splitChar) {
    Piece.Valid = Converter != nullptr;
    Stateless = Converter && HasStatelessBytes(Converter.get());
  }
  TConverter Converter;
  TPieceCheck Piece;
  bool Stateless = false;
  std::int64_t Done = 0;
};

TTextChecker::TTextChecker(const std::string& encoding, char splitChar)
    : FState(std::make_unique<TState>(encoding, splitChar)) {}

TTextChecker::~TTextChecker() = default;

bool TTextChecker::Add(std::string_view block) {
  TState& state = *FState;
  if (!state.Piece.Valid) return false;
  state.Piece.Valid = DecodeMore(state.Converter.get(), block, state.Done, false, state.Stateless, state.Piece);
  state.Done += static_cast<std::int64_t>(block.size());
  return state.Piece.Valid;
}

TTextCheck TTextChecker::Finish() {
  TState& state = *FState;
  if (state.Piece.Valid)
    state.Piece.Valid =
        DecodeMore(state.Converter.get(), std::string_view("", 0), state.Done, true, false, state.Piece);
  TTextCheck check;
  check.Valid = state.Piece.Valid;
  check.BadOffset = state.Piece.BadOffset;
  check.Truncated = state.Piece.Truncated;
  check.SplitsBytewise = check.Valid && state.Stateless && state.Piece.Raw == state.Piece.Decoded;
  return check;
}

}  // namespace lorvane
