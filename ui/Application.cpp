#include "ui/Application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr int FontPixelSize = 12;

}  // namespace

void SetUpApplication(QApplication& application) {
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));

  // SimSun where it is installed, else the closest CJK face Debian ships.
  QFont font;
  font.setFamilies({QStringLiteral("SimSun"), QString::fromUtf8("宋体"), QStringLiteral("Noto Serif CJK SC"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(FontPixelSize);
  QApplication::setFont(font);

  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

}  // namespace lorvane::ui
