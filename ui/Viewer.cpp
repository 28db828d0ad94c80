#include "ui/Viewer.h"

#include <QProcess>

namespace lorvane::ui {

namespace {

constexpr const char* TextViewer = "xdg-open";

}  // namespace

TViewer::TViewer(QObject* parent) : QObject(parent) {}

TViewer::~TViewer() {
  // A QProcess ends its program when it goes; a viewer that the desktop
  // has not handed the file to yet is left to finish without it.
  for (auto* process : findChildren<QProcess*>()) {
    process->disconnect(this);
    process->setParent(nullptr);
  }
}

void TViewer::OpenInNotepad(const QString& path) {
  auto* process = new QProcess(this);
  // A relative name starting with "-" would read as an option to the viewer.
  const QString argument = path.startsWith(u'-') ? QStringLiteral("./") + path : path;
  connect(process, &QProcess::errorOccurred, this, [this, process, path](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    process->deleteLater();
    emit Failed(path);
  });
  connect(process, &QProcess::finished, this, [this, process, path](int exitCode, QProcess::ExitStatus status) {
    process->deleteLater();
    if (status != QProcess::NormalExit || exitCode != 0) emit Failed(path);
  });
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start(QString::fromLatin1(TextViewer), {argument});
}

}  // namespace lorvane::ui
