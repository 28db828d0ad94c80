#include "ui/Application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/DialogWindow.h"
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
  KeepDialogsRestored(application);

  // Qt's own translation, then the program's, which supplies what Qt's
  // lacks: a translator installed later is asked first.
  auto* qtTranslator = new QTranslator(&application);
  if (qtTranslator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(qtTranslator);
  }
  auto* ownTranslator = new QTranslator(&application);
  if (ownTranslator->load(QStringLiteral(":/i18n/lorvane_zh_CN.qm"))) QApplication::installTranslator(ownTranslator);
}

}  // namespace lorvane::ui
