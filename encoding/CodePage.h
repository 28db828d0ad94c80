#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "encoding/Converter.h"

namespace lorvane {

// The character set of the texts a document holds (its file's own, or UTF-8
// where the file was converted at load), used to decode them for comparing
// and showing them.
//
// An ICU converter keeps state between calls, so each code page, copies
// included, has one of its own: two copies may work on two threads at once,
// one object on one thread at a time.
class TCodePage {
 public:
  // A name ICU knows ("UTF-8", "GBK", "GB18030"…): every code page comes
  // from ICU or was checked against it. Throws std::invalid_argument for a
  // name it does not know, std::bad_alloc when its memory runs out.
  explicit TCodePage(const std::string& name);
  TCodePage(const TCodePage& other);
  TCodePage(TCodePage&& other) noexcept = default;
  TCodePage& operator=(const TCodePage& other);
  TCodePage& operator=(TCodePage&& other) noexcept = default;

  // The name the code page was asked for under.
  const std::string& Name() const { return FName; }

  // Whether texts are UTF-8, which ICU can take without decoding them.
  bool IsUtf8() const { return FIsUtf8; }

  // Whether a text of bytes below 0x80 is always those ASCII characters:
  // true of UTF-8 and of the sets that keep ASCII as single bytes, false of
  // those that shift between states or give some of these bytes other
  // characters.
  bool KeepsAscii() const;

  // Decodes `text` into UTF-16 in `out`; ill-formed bytes become U+FFFD.
  void Decode(std::string_view text, std::u16string& out) const;

  // The one byte that stands for `character` in this code page; nothing
  // when it takes more bytes, the code page cannot write it, or the code
  // page is a multi-byte one and the byte is not ASCII.
  std::optional<char> SingleByte(char16_t character) const;

 private:
  std::string FName;
  TConverter FConverter;
  bool FIsUtf8 = true;
};

}  // namespace lorvane
