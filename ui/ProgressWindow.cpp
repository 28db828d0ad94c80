#include "ui/ProgressWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr QSize FormSize{320, 112};
constexpr int Margin = 14;

// The window's layout from top to bottom: the phase, the bar under it and
// the button centred at the bottom, all within the margin.
constexpr struct TLayout {
  QSize Form = FormSize;
  QRect LabelPhase{Margin, Margin, FormSize.width() - 2 * Margin, 16};
  QRect ProgressBar{Margin, Margin + 24, FormSize.width() - 2 * Margin, 20};
  QRect BtnCancel{(FormSize.width() - 75) / 2, FormSize.height() - Margin - 25, 75, 25};
} Layout{};

constexpr int RefreshMs = 100;

}  // namespace

namespace {

QString PhaseOnly(const TProgressState& state) {
  const QString column = QString::number(state.Column + 1);
  switch (state.Phase) {
    case TPhase::Reading: return QString::fromUtf8(PhaseReading);
    case TPhase::Splitting: return QString::fromUtf8(PhaseSplitting);
    case TPhase::Ranking: return QString::fromUtf8(PhaseRanking).arg(column);
    case TPhase::Sorting: return QString::fromUtf8(PhaseSorting).arg(column);
    case TPhase::Runs: return QString::fromUtf8(PhaseRuns);
    case TPhase::Writing: return QString::fromUtf8(PhaseWriting);
    case TPhase::None: break;
  }
  return QString::fromUtf8(PhaseStarting);
}

}  // namespace

QString PhaseText(const TProgressState& state, const TWorkSteps& steps) {
  const auto step = std::find_if(steps.begin(), steps.end(), [&state](const TWorkStep& one) {
    return one.Phase == state.Phase && (one.Column < 0 || one.Column == state.Column);
  });
  if (steps.size() < 2 || step == steps.end()) return PhaseOnly(state);
  return QString::fromUtf8(ProgressStep).arg(step - steps.begin() + 1).arg(steps.size()) + PhaseOnly(state);
}

TFormProgress::TFormProgress(QWidget* owner, const char* commandName, TProgress& progress, TWorkSteps steps)
    : TModalDialog(owner), FProgress(progress), FSteps(std::move(steps)) {
  setWindowTitle(QString::fromUtf8(commandName));
  setFixedSize(Layout.Form);
  // It blocks nothing: the commands' buttons are off while work runs, and
  // the main window must still take its close button, which cancels the
  // work and closes (a modal window would make the system ignore it).
  setWindowModality(Qt::NonModal);

  LabelPhase = new QLabel(this);
  LabelPhase->setObjectName(QStringLiteral("LabelPhase"));
  LabelPhase->setGeometry(Layout.LabelPhase);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(Layout.ProgressBar);
  ProgressBar->setRange(0, 100);
  BtnCancel = MakeButton(this, "BtnCancel", ProgressCancelCaption, Layout.BtnCancel);
  // Enter, pressed for the window below or by habit, must not stop the work.
  BtnCancel->setAutoDefault(false);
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
  LabelPhase->setText(PhaseText(state, FSteps));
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
  switch (event->key()) {
    case Qt::Key_Escape: event->accept(); return BtnCancelClick();
    case Qt::Key_Return:
    case Qt::Key_Enter: return event->accept();
    default: return TModalDialog::keyPressEvent(event);
  }
}

// The close button cancels too; the window goes once the work has stopped.
void TFormProgress::reject() { BtnCancelClick(); }

}  // namespace lorvane::ui
