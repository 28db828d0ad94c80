#include "ui/ProgressWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr int FormWidth = 320;
constexpr int FormHeight = 112;
constexpr int Margin = 14;
constexpr int RefreshMs = 100;

}  // namespace

QString PhaseText(const TProgressState& state) {
  const QString column = QString::number(state.Column + 1);
  switch (state.Phase) {
    case TPhase::Reading: return QString::fromUtf8(PhaseReading);
    case TPhase::Splitting: return QString::fromUtf8(PhaseSplitting);
    case TPhase::Ranking: return QString::fromUtf8(PhaseRanking).arg(column);
    case TPhase::Sorting: return QString::fromUtf8(PhaseSorting).arg(column);
    case TPhase::Writing: return QString::fromUtf8(PhaseWriting);
    case TPhase::None: break;
  }
  return QString::fromUtf8(PhaseStarting);
}

TFormProgress::TFormProgress(QWidget* owner, const char* commandName, TProgress& progress)
    : TModalDialog(owner), FProgress(progress) {
  setWindowTitle(QString::fromUtf8(commandName));
  setFixedSize(FormWidth, FormHeight);
  setWindowModality(Qt::ApplicationModal);

  LabelPhase = new QLabel(this);
  LabelPhase->setGeometry(Margin, Margin, FormWidth - 2 * Margin, 16);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setGeometry(Margin, Margin + 24, FormWidth - 2 * Margin, 20);
  ProgressBar->setRange(0, 100);
  BtnCancel = MakeButton(this, ProgressCancelCaption, (FormWidth - 75) / 2, FormHeight - Margin - 25);
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });

  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] { Refresh(); });
  timer->start(RefreshMs);
  Refresh();
}

void TFormProgress::Refresh() {
  if (FProgress.Cancelled()) {
    LabelPhase->setText(QString::fromUtf8(PhaseCancelling));
    return;
  }
  const TProgressState state = FProgress.State();
  LabelPhase->setText(PhaseText(state));
  // A bar without a range runs to and fro: the share cannot be known.
  if (state.Percent < 0) {
    ProgressBar->setRange(0, 0);
  } else {
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(state.Percent);
  }
}

void TFormProgress::BtnCancelClick() {
  FProgress.Cancel();
  BtnCancel->setEnabled(false);
  Refresh();
}

void TFormProgress::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return TModalDialog::keyPressEvent(event);
  event->accept();
  BtnCancelClick();
}

// The close button cancels too; the window goes once the work has stopped.
void TFormProgress::reject() { BtnCancelClick(); }

}  // namespace lorvane::ui
