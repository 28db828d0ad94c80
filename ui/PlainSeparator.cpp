#include "ui/PlainSeparator.h"

#include <QFile>

#include "document/Separator.h"
#include "document/SeparatorGuess.h"

namespace lorvane::ui {

std::optional<char> PlainSeparator(const std::string& path, char chosen, TQuoteMode quotes) {
  if (chosen == NoSeparator) return std::nullopt;
  QFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray start = file.read(static_cast<qint64>(GuessSampleBytes));
  if (start.contains(chosen)) return std::nullopt;
  // The bytes before any decoding: in the encodings that keep ASCII's bytes
  // no other character holds those of a comma or a Tab; elsewhere (UTF-16)
  // the rows seldom cut evenly, and the separator is offered after the load.
  const std::optional<char> guess = GuessSeparator(
      std::string_view(start.constData(), static_cast<std::size_t>(start.size())), file.atEnd(), chosen, quotes, "");
  if (guess == ',' || guess == '\t') return guess;
  return std::nullopt;
}

}  // namespace lorvane::ui
