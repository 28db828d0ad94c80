#include "ui/SetSortKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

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
  connect(HeaderCheck, &QCheckBox::toggled, this, [this] { LabelKeyColumns(); });
}

void TFormSetSortKey::BuildOptions() {
  PanelOptions = new QWidget(this);
  PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
  HeaderCheck = new QCheckBox(QString::fromUtf8(HeaderRowCaption), PanelOptions);
  HeaderCheck->setObjectName(QStringLiteral("HeaderCheck"));
  UniqueCheck = new QCheckBox(QString::fromUtf8(UniqueCaption), PanelOptions);
  UniqueCheck->setObjectName(QStringLiteral("UniqueCheck"));
  UniqueCheck->setToolTip(QString::fromUtf8(UniqueTip));
  LabelOrder = new QLabel(QString::fromUtf8(CollationCaption), PanelOptions);
  OrderCombo = new QComboBox(PanelOptions);
  OrderCombo->setObjectName(QStringLiteral("OrderCombo"));
  for (std::size_t order = 0; order < std::size(SortOrderCaptions); ++order) {
    OrderCombo->addItem(QString::fromUtf8(SortOrderCaptions[order]), QString::fromLatin1(SortOrderCollation(order)));
  }
  LabelOrder->setBuddy(OrderCombo);
  IgnoreCaseCheck = new QCheckBox(QString::fromUtf8(IgnoreCaseCaption), PanelOptions);
  IgnoreCaseCheck->setObjectName(QStringLiteral("IgnoreCaseCheck"));

  auto* grid = new QGridLayout(PanelOptions);
  grid->setContentsMargins(OptionsMargin + 6, OptionsMargin / 2, OptionsMargin, OptionsMargin / 2);
  grid->addWidget(HeaderCheck, 0, 0, 1, 2);
  grid->addWidget(UniqueCheck, 0, 2);
  grid->addWidget(LabelOrder, 1, 0);
  grid->addWidget(OrderCombo, 1, 1);
  grid->addWidget(IgnoreCaseCheck, 1, 2);
  grid->setColumnStretch(1, 1);
}

void TFormSetSortKey::SetColumnCount(int count) {
  for (const TKeyRow& row : FRows) delete row.Panel;
  FRows.clear();
  const TKeyRowBuilder builder(FScrollContent);
  FRowHeight = builder.RowHeight();
  QWidget* previous = nullptr;
  for (int j = 0; j < count; ++j) {
    const TKeyRow row = builder.Build(j, count);
    previous = row.Kind;
    // "<取消>" empties the row's choice.
    connect(row.Combo, &QComboBox::activated, this, [combo = row.Combo](int index) {
      if (index == 0) combo->setCurrentIndex(-1);
    });
    connect(row.Combo, &QComboBox::currentIndexChanged, this, [this, kind = row.Kind](int index) {
      if (index >= 1 && index <= static_cast<int>(FKinds.size())) {
        kind->setCurrentIndex(KindIndex(FKinds[static_cast<std::size_t>(index - 1)]));
      }
    });
    FRows.push_back(row);
  }
  // Tab goes through the key rows, then the options, then the buttons.
  QWidget* chain[] = {previous, HeaderCheck, OrderCombo, UniqueCheck, IgnoreCaseCheck, BtnOK, BtnCancel};
  for (std::size_t link = previous == nullptr ? 1 : 0; link + 1 < std::size(chain); ++link) {
    setTabOrder(chain[link], chain[link + 1]);
  }
  FitKeyRows();
}

void TFormSetSortKey::Preset(bool headerRow, const QStringList& titles, const std::vector<TKeyKind>& kinds,
                             const QString& collation, bool ignoreCase) {
  FKinds = kinds;
  for (const TKeyRow& row : FRows) {
    row.Combo->setCurrentIndex(-1);
    row.Ascending->setChecked(true);
    // Qt leaves a group's Tab stop on the button focused last, 降序 perhaps;
    // it goes to the checked one, as focusing that one would, so that Tab
    // lands on it and the arrow keys choose.
    row.Ascending->setFocusPolicy(Qt::StrongFocus);
    row.Descending->setFocusPolicy(Qt::ClickFocus);
    row.Kind->setCurrentIndex(0);
  }
  if (!FRows.empty()) FRows.front().Combo->setCurrentIndex(1);
  FTitles = titles;
  HeaderCheck->setChecked(headerRow);
  LabelKeyColumns();
  OrderCombo->setCurrentIndex(std::max(0, OrderCombo->findData(collation)));
  IgnoreCaseCheck->setChecked(ignoreCase);
  UniqueCheck->setChecked(false);
}

TKeyList TFormSetSortKey::Keys() const {
  TKeyList keys(FRows.size());
  for (std::size_t j = 0; j < FRows.size(); ++j) {
    const int chosen = FRows[j].Combo->currentIndex();
    if (chosen >= 1)
      keys[j] = TSortKey{chosen - 1, FRows[j].Ascending->isChecked(), KindAt(FRows[j].Kind->currentIndex())};
  }
  return keys;
}

bool TFormSetSortKey::HeaderRow() const { return HeaderCheck->isChecked(); }

QString TFormSetSortKey::Collation() const { return OrderCombo->currentData().toString(); }

bool TFormSetSortKey::Unique() const { return UniqueCheck->isChecked(); }

bool TFormSetSortKey::IgnoreCase() const { return IgnoreCaseCheck->isChecked(); }

void TFormSetSortKey::LabelKeyColumns() {
  const QStringList titles = HeaderCheck->isChecked() ? FTitles : QStringList();
  for (const TKeyRow& row : FRows) LabelColumns(row.Combo, titles);
  if (FRows.empty()) return;
  // The choosers widen to their longest name, the rest of each row with them.
  const int widen = ColumnChooserWidening(FRows.front().Combo);
  for (const TKeyRow& row : FRows) WidenKeyRow(row, widen);
  FitKeyRows();
}

void TFormSetSortKey::FitKeyRows() {
  // Rows of the layout's height end one pitch apart with no gap below the
  // last; taller rows make the area that much taller.
  const auto rowCount = static_cast<int>(FRows.size());
  const int overhang = FRowHeight - KeyRowHeight;
  const int rowWidth = FRows.empty() ? KeyRowWidth : FRows.front().Panel->width();
  FScrollContent->resize(rowWidth, KeyRowPitch * rowCount + overhang);
  const QSize options = PanelOptions->sizeHint();
  PanelOptions->setFixedHeight(options.height());
  setFixedSize(std::max(rowWidth + ScrollBarRoom, options.width()),
               options.height() + Layout.PanelHeight + KeyRowPitch * std::min(rowCount, VisibleKeyRows) + overhang);
}

void TFormSetSortKey::showEvent(QShowEvent* event) {
  TModalDialog::showEvent(event);
  ScrollBox->verticalScrollBar()->setValue(0);
  if (!FRows.empty()) FRows.front().Combo->setFocus(Qt::OtherFocusReason);
}

void TFormSetSortKey::BtnOKClick() {
  if (const std::optional<std::size_t> repeated = KeyRepeatingAColumn(Keys())) {
    FRows[*repeated].Combo->setFocus();
    ShowErrorBox(this, QString::fromUtf8(DuplicateKeyError));
    return;
  }
  done(ModalOk);
}

}  // namespace lorvane::ui
