/*
 * Builds a bar that starts hidden and can be used again: ShowNotice sets its text and button and
 * shows it, and both buttons hide it, the action button also emitting ActionClicked.
 */
#include "ui/NoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "ui/Strings.h"

namespace lorvane::ui {

TNoticeBar::TNoticeBar(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  FText = new QLabel(this);
  FText->setObjectName(QStringLiteral("NoticeText"));
  FText->setWordWrap(true);
  FText->setForegroundRole(QPalette::ToolTipText);
  FAction = new QPushButton(this);
  FAction->setObjectName(QStringLiteral("NoticeAction"));
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("NoticeClose"));
  close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setToolTip(QString::fromUtf8(NoticeCloseTip));
  close->setAutoRaise(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 3, 3, 3);
  layout->addWidget(FText, 1);
  layout->addWidget(FAction);
  layout->addWidget(close);
  connect(FAction, &QPushButton::clicked, this, [this] {
    // Hiding comes before the signal, so that a directly connected slot that calls ShowNotice on
    // this bar leaves its new notice showing.
    hide();
    emit ActionClicked();
  });
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  hide();
}

void TNoticeBar::ShowNotice(const QString& text, const QString& action) {
  FText->setText(text);
  FAction->setText(action);
  // Set on each call, because an earlier notice may have left the button hidden or shown.
  FAction->setVisible(!action.isEmpty());
  show();
}

}  // namespace lorvane::ui
