#pragma once

#include "support/Progress.h"
#include "ui/ModalDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lorvane::ui {

// The small window that long work shows over the main window: the command
// as its title, the phase and how far it got, and a button (or Escape, or
// the title bar's close button) that cancels the work.
class TFormProgress final : public TModalDialog {
  Q_OBJECT

 public:
  TFormProgress(QWidget* owner, const char* commandName, TProgress& progress);

  QLabel* LabelPhase;
  QProgressBar* ProgressBar;
  QPushButton* BtnCancel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  // Shows what the work reports now.
  void Refresh();
  void BtnCancelClick();

  TProgress& FProgress;
};

// The phase's text as the progress window shows it.
QString PhaseText(const TProgressState& state);

}  // namespace lorvane::ui
