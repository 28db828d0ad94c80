#pragma once

#include <vector>

#include "support/Progress.h"
#include "ui/ModalDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lorvane::ui {

// One step of a command's work, as its progress names it: a phase and,
// while ranking or sorting, the key's column.
struct TWorkStep {
  TPhase Phase;
  std::int32_t Column = -1;
};
// The steps a command's work goes through, in order.
using TWorkSteps = std::vector<TWorkStep>;

// The small window that long work shows over the main window: the command
// as its title, which of its steps it is on, the phase and how far it got,
// and a button (or Escape, or the title bar's close button) that cancels
// the work. Enter cancels nothing.
class TFormProgress final : public TModalDialog {
  Q_OBJECT

 public:
  TFormProgress(QWidget* owner, const char* commandName, TProgress& progress, TWorkSteps steps);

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
  TWorkSteps FSteps;
};

// The phase's text as the progress window shows it, after "第 n 步，共 m
// 步：" when `steps` has more than one and names the phase.
QString PhaseText(const TProgressState& state, const TWorkSteps& steps = {});

}  // namespace lorvane::ui
