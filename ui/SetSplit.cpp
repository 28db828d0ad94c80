#include "ui/SetSplit.h"

#include <QEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "ui/ModalResult.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr char NoSeparator = '\0';
constexpr char TabSeparator = '\t';
constexpr char BlankSeparator = ' ';

// Lets through only a character that the code page writes as one byte.
class TSingleByteValidator final : public QValidator {
 public:
  TSingleByteValidator(const TCodePage& codePage, QObject* parent) : QValidator(parent), FCodePage(codePage) {}

  State validate(QString& input, int& /*position*/) const override {
    if (input.isEmpty()) return Acceptable;
    if (input.size() == 1 && FCodePage.SingleByte(input.at(0).unicode()).has_value()) return Acceptable;
    return Invalid;
  }

 private:
  const TCodePage& FCodePage;
};

QRadioButton* MakeRadio(const char* caption, int left, int top, QWidget* parent) {
  auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
  button->setGeometry(left, top, 58, 17);
  return button;
}

}  // namespace

TFormSetSplit::TFormSetSplit(QWidget* owner, TCodePage codePage)
    : TModalDialog(owner), FCodePage(std::move(codePage)) {
  setWindowTitle(QString::fromUtf8(SplitDialogCaption));
  setFixedSize(184, 130);

  RBtnNULL = MakeRadio(SplitNone, 54, 8, this);
  RBtnTab = MakeRadio(SplitTab, 54, 30, this);
  RBtnOther = MakeRadio(SplitOther, 54, 72, this);
  EditSplit = new QLineEdit(QString::fromUtf8(SplitOtherDefault), this);
  EditSplit->setGeometry(114, 70, 15, 20);
  EditSplit->setEnabled(false);
  EditSplit->setMaxLength(1);
  EditSplit->setValidator(new TSingleByteValidator(FCodePage, EditSplit));
  EditSplit->setTextMargins(0, 0, 0, 0);
  BtnOK = MakeButton(this, OkCaption, 12, 96);
  BtnOK->setDefault(true);
  BtnCancel = MakeButton(this, CancelCaption, 96, 96);
  RBtnBlank = MakeRadio(SplitBlank, 54, 51, this);

  // Tab order as laid out: none, Tab, space, other, the edit, OK, Cancel.
  setTabOrder(RBtnNULL, RBtnTab);
  setTabOrder(RBtnTab, RBtnBlank);
  setTabOrder(RBtnBlank, RBtnOther);
  setTabOrder(RBtnOther, EditSplit);
  setTabOrder(EditSplit, BtnOK);
  setTabOrder(BtnOK, BtnCancel);

  for (QRadioButton* button : {RBtnNULL, RBtnTab, RBtnBlank, RBtnOther}) {
    connect(button, &QRadioButton::clicked, this, [this, button] { RBtnClick(button); });
  }
  for (QRadioButton* button : {RBtnNULL, RBtnTab, RBtnBlank}) button->installEventFilter(this);
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ModalCancel); });

  FormCreate();
}

void TFormSetSplit::FormCreate() {
  // The buttons share one parent and are auto-exclusive; clearing them all
  // takes lifting that for a moment.
  for (QRadioButton* button : {RBtnNULL, RBtnTab, RBtnBlank, RBtnOther}) {
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
  }
  EditSplit->clear();
}

void TFormSetSplit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormSetSplit::FormShow() {
  // Selecting a button from code does not run its click handler in Qt, so
  // the handler is run here, as a click would.
  QRadioButton* selected = SplitChar == NoSeparator      ? RBtnNULL
                           : SplitChar == TabSeparator   ? RBtnTab
                           : SplitChar == BlankSeparator ? RBtnBlank
                                                         : RBtnOther;
  selected->setChecked(true);
  RBtnClick(selected);
  if (selected == RBtnOther) {
    std::u16string text;
    FCodePage.Decode(std::string_view(&SplitChar, 1), text);
    EditSplit->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
}

void TFormSetSplit::RBtnClick(QObject* sender) {
  if (sender == RBtnOther) {
    EditSplit->setText(QString::fromUtf8(SplitOtherDefault));
    EditSplit->setEnabled(true);
  } else {
    EditSplit->setEnabled(false);
  }
}

void TFormSetSplit::RBtnDblClick(QObject* /*sender*/) {
  BtnOKClick();
}

void TFormSetSplit::BtnOKClick() {
  if (RBtnNULL->isChecked()) {
    SplitChar = NoSeparator;
  } else if (RBtnTab->isChecked()) {
    SplitChar = TabSeparator;
  } else if (RBtnBlank->isChecked()) {
    SplitChar = BlankSeparator;
  } else {
    const QString text = EditSplit->text();
    SplitChar = text.isEmpty() ? NoSeparator : FCodePage.SingleByte(text.at(0).unicode()).value_or(NoSeparator);
  }
  done(ModalOk);
}

bool TFormSetSplit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    auto* button = static_cast<QRadioButton*>(watched);
    button->setChecked(true);
    RBtnClick(button);
    RBtnDblClick(button);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lorvane::ui
