#include "ui/SetSortKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/ErrorBox.h"
#include "ui/ModalResult.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

// The dialog's layout: its client size as designed (the key rows decide its
// height once loaded), then the bottom panel's height and its buttons.
constexpr struct TLayout {
  QSize Form{232, 388};
  int PanelHeight = 44;
  QRect BtnOK{27, 9, 75, 25};
  QRect BtnCancel{129, 9, 75, 25};
} Layout{};

constexpr int VisibleKeyRows = 12;
// Beside the key rows, room for the scroll bar: the layout's client width
// less its rows' width.
constexpr int ScrollBarRoom = 232 - ColumnAndDirectionWidth;
constexpr int OptionsMargin = 8;

}  // namespace

TFormSetSortKey::TFormSetSortKey(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8(SortKeyDialogCaption));
  setFixedSize(Layout.Form);

  Panel = new QWidget(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFixedHeight(Layout.PanelHeight);
  BtnOK = MakeButton(Panel, "BtnOK", OkCaption, Layout.BtnOK);
  BtnOK->setDefault(true);
  BtnCancel = MakeButton(Panel, "BtnCancel", CancelCaption, Layout.BtnCancel);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setFrameShape(QFrame::NoFrame);
  // The area itself takes no focus: Tab goes from the buttons straight to
  // the options and the key rows, and it scrolls to the row in focus.
  ScrollBox->setFocusPolicy(Qt::NoFocus);
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FScrollContent = new QWidget;
  FScrollContent->resize(KeyRowWidth, 0);
  ScrollBox->setWidget(FScrollContent);

  BuildOptions();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ScrollBox);
  layout->addWidget(PanelOptions);
  layout->addWidget(Panel);

  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ModalCancel); });
}

// Created after the buttons, so that Tab goes OK, Cancel, the options, then
// the key rows (made later, at each load) and back to OK.
void TFormSetSortKey::BuildOptions() {
  PanelOptions = new QWidget(this);
  PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
  HeaderCheck = new QCheckBox(QString::fromUtf8(HeaderRowCaption), PanelOptions);
  HeaderCheck->setObjectName(QStringLiteral("HeaderCheck"));
  LabelOrder = new QLabel(QString::fromUtf8(CollationCaption), PanelOptions);
  OrderCombo = new QComboBox(PanelOptions);
  OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
  for (const TSortOrder& order : SortOrders) {
    OrderCombo->addItem(QString::fromUtf8(order.Caption), QString::fromLatin1(order.Collation));
  }
  LabelOrder->setBuddy(OrderCombo);

  auto* grid = new QGridLayout(PanelOptions);
  grid->setContentsMargins(OptionsMargin + 6, OptionsMargin / 2, OptionsMargin, OptionsMargin / 2);
  grid->addWidget(HeaderCheck, 0, 0, 1, 2);
  grid->addWidget(LabelOrder, 1, 0);
  grid->addWidget(OrderCombo, 1, 1);
  grid->setColumnStretch(1, 1);
}

QString TFormSetSortKey::Collation() const { return OrderCombo->currentData().toString(); }

void TFormSetSortKey::SelectCollation(const QString& collation) {
  OrderCombo->setCurrentIndex(std::max(0, OrderCombo->findData(collation)));
}

void TFormSetSortKey::FitKeyRows(int rowCount, int rowHeight) {
  // Rows of the layout's height end one pitch apart with no gap below the
  // last; taller rows make the area that much taller.
  const int overhang = rowHeight - KeyRowHeight;
  FScrollContent->resize(KeyRowWidth, KeyRowPitch * rowCount + overhang);
  const QSize options = PanelOptions->sizeHint();
  PanelOptions->setFixedHeight(options.height());
  setFixedSize(std::max(KeyRowWidth + ScrollBarRoom, options.width()),
               options.height() + Layout.PanelHeight + KeyRowPitch * std::min(rowCount, VisibleKeyRows) + overhang);
}

void TFormSetSortKey::showEvent(QShowEvent* event) {
  TModalDialog::showEvent(event);
  ScrollBox->verticalScrollBar()->setValue(0);
  if (KeyCount > 0 && KeyCombos != nullptr) (*KeyCombos)[0]->setFocus(Qt::OtherFocusReason);
}

void TFormSetSortKey::BtnOKClick() {
  if (KeyCount == 0 || KeyCombos == nullptr) return done(ModalOk);
  const TArrayComboBox& combos = *KeyCombos;
  for (int i = 0; i + 1 < KeyCount; ++i) {
    for (int j = i + 1; j < KeyCount; ++j) {
      const int chosen = combos[j]->currentIndex();
      if (chosen > 0 && chosen == combos[i]->currentIndex()) {
        combos[j]->setFocus();
        ShowErrorBox(this, QString::fromUtf8(DuplicateKeyError));
        return;
      }
    }
  }
  done(ModalOk);
}

}  // namespace lorvane::ui
