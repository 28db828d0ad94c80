#include "ui/SetSortKey.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FScrollContent = new QWidget;
  FScrollContent->resize(KeyRowWidth, 0);
  ScrollBox->setWidget(FScrollContent);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ScrollBox);
  layout->addWidget(Panel);

  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ModalCancel); });
}

void TFormSetSortKey::FitKeyRows(int rowCount, int rowHeight) {
  // Rows of the layout's height end one pitch apart with no gap below the
  // last; taller rows make the area that much taller.
  const int overhang = rowHeight - KeyRowHeight;
  FScrollContent->resize(KeyRowWidth, KeyRowPitch * rowCount + overhang);
  setFixedSize(Layout.Form.width(), Layout.PanelHeight + KeyRowPitch * std::min(rowCount, VisibleKeyRows) + overhang);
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
