// Lorvane: the desktop program.

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#include "io/SignalCleanup.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/Strings.h"

namespace {

constexpr int ExitUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  lorvane::InstallSignalCleanup();
  QApplication application(argc, argv);
  lorvane::ui::SetUpApplication(application);

  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addPositionalArgument(QString::fromUtf8(lorvane::ui::StartFileName),
                               QString::fromUtf8(lorvane::ui::StartFileHelp),
                               QString::fromUtf8(lorvane::ui::StartFileSyntax));
  parser.process(application);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    std::fprintf(stderr, "lorvane: %s\n", lorvane::ui::TooManyStartFiles);
    return ExitUsageError;
  }

  lorvane::ui::TFormMain FormMain;
  FormMain.showMaximized();
  if (!files.isEmpty()) {
    // As the open dialog would hand it over: a whole path, so that the
    // proposed save name lands beside the file.
    const std::string path = QFile::encodeName(QFileInfo(files.constFirst()).absoluteFilePath()).toStdString();
    QTimer::singleShot(0, &FormMain, [&FormMain, path] { FormMain.OpenFile(path); });
  }
  return QApplication::exec();
}
