/*
 * Words a separator byte for display: both the sentence and the status bar forms draw on
 * UnseenSeparatorName, and show the character itself where no name applies.
 */
#include "ui/SeparatorNames.h"

#include <string>
#include <string_view>

#include "document/Separator.h"
#include "ui/Strings.h"

namespace lorvane::ui {

QString UnseenSeparatorName(char separator) {
  switch (separator) {
    case NoSeparator: return QString::fromUtf8(SplitNone);
    case TabSeparator: return QString::fromUtf8(KeyNamed).arg(QString::fromUtf8(TabKey));
    case BlankSeparator: return QString::fromUtf8(SplitBlank);
    default: return {};
  }
}

QString SeparatorInSentence(char separator) {
  switch (separator) {
    case ',': return QString::fromUtf8(SeparatorComma);
    case ';': return QString::fromUtf8(SeparatorSemicolon);
    case '|': return QString::fromUtf8(SeparatorVerticalBar);
    // Latin letters are set off by a space from the Chinese before them.
    case TabSeparator: return QLatin1Char(' ') + UnseenSeparatorName(separator);
    case NoSeparator:
    case BlankSeparator: return UnseenSeparatorName(separator);
    // No code page is passed here, so the byte is read as Latin-1.
    default: return QStringLiteral("“%1”").arg(QString::fromLatin1(&separator, 1));
  }
}

QString SeparatorInStatus(char separator, const TCodePage& codePage) {
  // Tab is handled first, since UnseenSeparatorName would return the longer KeyNamed form.
  if (separator == TabSeparator) return QString::fromUtf8(TabKey);
  // An empty name means that the separator can be seen, so its byte is decoded below.
  if (const QString name = UnseenSeparatorName(separator); !name.isEmpty()) return name;
  std::u16string text;
  codePage.Decode(std::string_view(&separator, 1), text);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace lorvane::ui
