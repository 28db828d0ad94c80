/*
 * Checks the wording FailureText gives to failure details built by hand, without causing a real
 * failure.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cerrno>

#include "support/IoStatus.h"
#include "ui/FailureText.h"

namespace lorvane::ui {
namespace {

// One character from U+4E00 to U+9FFF is enough; Chinese punctuation such as "，" (U+FF0C) does not
// count.
bool HasChinese(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  }
  return false;
}

// The window words every kind of failure the engine reports in Chinese: a
// kind it did not know would reach the user as the engine's English.
TEST(FailureText, EveryKindIsWordedInChinese) {
  const std::string english = "the engine's own wording";
  // Relies on the kinds being numbered without gaps up to Last; Other is left out.
  for (int k = static_cast<int>(TFailureKind::Other) + 1; k <= static_cast<int>(TFailureKind::Last); ++k) {
    TFailureDetail detail = FailureOf(static_cast<TFailureKind>(k), "GB18030");
    detail.Errno = ENOSPC;
    detail.ByteOffset = 41;

    const QString text = FailureText(english, detail);

    EXPECT_TRUE(HasChinese(text)) << "kind " << k << ": " << text.toStdString();
    // Chinese words wrapped around the engine's English would pass the check above, so its absence
    // is checked too.
    EXPECT_FALSE(text.contains(QString::fromStdString(english))) << "kind " << k;
  }
}

TEST(FailureText, SaysWhichEncodingAndWhereAndKeepsAnUnknownSystemErrorsWords) {
  TFailureDetail invalid = FailureOf(TFailureKind::InvalidBytes, "Big5");
  invalid.ByteOffset = 25622;
  invalid.Truncated = true;
  const QString text = FailureText("not valid Big5", invalid);
  EXPECT_TRUE(text.contains("Big5") && text.contains("25622")) << text.toStdString();

  TFailureDetail unknown = FailureOf(TFailureKind::System);
  unknown.Errno = EHWPOISON;
  // Here, unlike in the loop above, the English passed in has to survive inside the Chinese
  // sentence.
  const QString system = FailureText("Memory page has hardware error", unknown);
  EXPECT_TRUE(HasChinese(system) && system.contains("Memory page has hardware error")) << system.toStdString();
}

}  // namespace
}  // namespace lorvane::ui
