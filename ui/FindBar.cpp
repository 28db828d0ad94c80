/*
 * Lays out the find bar and turns typing, clicks and keys into signals; the search itself is left
 * to whatever listens to them. Results come back through ShowCount and ShowSearching, which write
 * to the same label. The bar starts hidden, and both ways of closing it hide it before they emit
 * Closed.
 */
#include "ui/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/CountText.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr int EditWidth = 200;

}  // namespace

TFindBar::TFindBar(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  auto* label = new QLabel(QString::fromUtf8(FindLabel), this);
  EditFind = new QLineEdit(this);
  EditFind->setObjectName(QStringLiteral("EditFind"));
  EditFind->setFixedWidth(EditWidth);
  EditFind->setClearButtonEnabled(true);
  label->setBuddy(EditFind);
  BtnFindPrevious = new QPushButton(QString::fromUtf8(FindPreviousCaption), this);
  BtnFindPrevious->setObjectName(QStringLiteral("BtnFindPrevious"));
  // Auto-default would let a focused button take Enter as its own click, instead of leaving the
  // key to keyPressEvent.
  BtnFindPrevious->setAutoDefault(false);
  BtnFindNext = new QPushButton(QString::fromUtf8(FindNextCaption), this);
  BtnFindNext->setObjectName(QStringLiteral("BtnFindNext"));
  BtnFindNext->setAutoDefault(false);
  LabelFound = new QLabel(this);
  LabelFound->setObjectName(QStringLiteral("LabelFound"));
  BtnFindClose = new QToolButton(this);
  BtnFindClose->setObjectName(QStringLiteral("BtnFindClose"));
  BtnFindClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  BtnFindClose->setToolTip(QString::fromUtf8(NoticeCloseTip));
  BtnFindClose->setAutoRaise(true);
  BtnFindClose->setFocusPolicy(Qt::StrongFocus);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 3, 3, 3);
  layout->addWidget(label);
  layout->addWidget(EditFind);
  layout->addWidget(BtnFindPrevious);
  layout->addWidget(BtnFindNext);
  layout->addWidget(LabelFound, 1);
  layout->addWidget(BtnFindClose);

  connect(EditFind, &QLineEdit::textChanged, this, &TFindBar::TextChanged);
  connect(BtnFindNext, &QPushButton::clicked, this, &TFindBar::NextWanted);
  connect(BtnFindPrevious, &QPushButton::clicked, this, &TFindBar::PreviousWanted);
  connect(BtnFindClose, &QToolButton::clicked, this, [this] {
    hide();
    emit Closed();
  });
  hide();
}

// The last text stays in the box, so opening emits no TextChanged and the label keeps its old
// message; with the text selected, typing replaces it.
void TFindBar::Open() {
  show();
  EditFind->selectAll();
  EditFind->setFocus(Qt::ShortcutFocusReason);
}

QString TFindBar::Text() const { return EditFind->text(); }

// The empty box is checked first, so that a count of 0 for no text does not read as nothing found.
// Index 2 of 5 is shown as 3 and 5.
void TFindBar::ShowCount(int index, int count) {
  if (EditFind->text().isEmpty()) return LabelFound->clear();
  if (count == 0) return LabelFound->setText(QString::fromUtf8(FindNothing));
  if (index < 0) return LabelFound->setText(QString::fromUtf8(FindCountOnly).arg(CountText(count)));
  LabelFound->setText(QString::fromUtf8(FindCount).arg(CountText(index + 1), CountText(count)));
}

void TFindBar::ShowSearching() { LabelFound->setText(QString::fromUtf8(FindSearching)); }

// Enter typed in the box arrives here because QLineEdit passes it on to its parent. Accepting the
// event keeps the bar's own parent from acting on it too.
void TFindBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return event->modifiers().testFlag(Qt::ShiftModifier) ? emit PreviousWanted() : emit NextWanted();
    case Qt::Key_Escape:
      event->accept();
      hide();
      return emit Closed();
    default: return QFrame::keyPressEvent(event);
  }
}

}  // namespace lorvane::ui
