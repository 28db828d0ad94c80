#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace lorvane {

// Whether the converter's bytes below 0x80 mean the same in every state; in
// any other (UTF-16, ISO-2022, HZ…) a field cut out of the bytes may not
// decode on its own.
bool HasStatelessBytes(const UConverter* converter);

// What decoding a file's bytes in one encoding found.
struct TTextCheck {
  bool Valid = false;
  // When not Valid: where the first sequence that does not decode starts,
  // and whether the bytes simply end inside a character.
  std::int64_t BadOffset = 0;
  bool Truncated = false;
  // Every byte equal to CR, LF, NUL or the separator stands for that very
  // character, so the bytes can be cut into rows and fields as they are and
  // each field decodes on its own.
  bool SplitsBytewise = false;
};

// Decodes all of `bytes` in `encoding` (a name ICU knows), in pieces, and
// says whether it succeeded. `splitChar` 0 means no separator.
TTextCheck CheckText(std::string_view bytes, const std::string& encoding, char splitChar);

// CheckText for bytes that come a block at a time, such as a file too large
// to hold: the same verdict as CheckText of all the blocks joined, in one
// pass on one processor. A character may run on from one block to the next.
class TTextChecker {
 public:
  TTextChecker(const std::string& encoding, char splitChar);
  ~TTextChecker();
  TTextChecker(const TTextChecker&) = delete;
  TTextChecker& operator=(const TTextChecker&) = delete;

  // Decodes the next bytes; false once those so far do not decode.
  bool Add(std::string_view block);
  // Ends the bytes and gives the verdict.
  TTextCheck Finish();

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace lorvane
