#pragma once

#include <QObject>
#include <QString>

namespace lorvane::ui {

// Shows a saved file in the desktop's text viewer (xdg-open, found on the
// PATH), with the path as one argument and no shell, and tells when the
// viewer could not be started or gave up.
class TViewer final : public QObject {
  Q_OBJECT

 public:
  explicit TViewer(QObject* parent);
  // A viewer still starting when the window goes is let run.
  ~TViewer() override;

  // Starts the viewer on `path`, not waited for.
  void OpenInNotepad(const QString& path);

 signals:
  void Failed(const QString& path);
};

}  // namespace lorvane::ui
