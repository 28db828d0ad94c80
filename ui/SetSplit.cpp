#include "ui/SetSplit.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <iterator>

#include "ui/ModalResult.h"
#include "ui/SeparatorNames.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

// Lets through only a character that the code page writes as one byte,
// and keeps the last one it turned away for that reason.
class TSingleByteValidator final : public QValidator {
  Q_OBJECT

 public:
  TSingleByteValidator(const TCodePage& codePage, QObject* parent) : QValidator(parent), FCodePage(codePage) {}

  State validate(QString& input, int& /*position*/) const override {
    FRefused.clear();
    if (input.isEmpty()) return Acceptable;
    if (input.size() == 1 && FCodePage.SingleByte(input.at(0).unicode()).has_value()) return Acceptable;
    if (input.size() == 1 || (input.size() == 2 && input.at(0).isHighSurrogate())) FRefused = input;
    return Invalid;
  }

  const QString& Refused() const { return FRefused; }

 private:
  const TCodePage& FCodePage;
  mutable QString FRefused;
};

// The dialog's layout: its client size, then its controls from top to
// bottom and left to right.
constexpr struct TLayout {
  QSize Form{184, 160};
  QRect RBtnNULL{54, 8, 58, 17};
  QRect RBtnTab{54, 30, 58, 17};
  QRect RBtnBlank{54, 51, 58, 17};
  QRect RBtnOther{54, 72, 58, 17};
  QRect EditSplit{114, 70, 15, 20};
  QRect BtnOK{12, 96, 75, 25};
  QRect BtnCancel{96, 96, 75, 25};
  // Below the buttons: whether quoted fields are read.
  QRect LabelQuotes{12, 132, 50, 20};
  QRect ComboQuotes{64, 130, 107, 24};
} Layout{};

// The quote modes in the order the chooser lists them.
constexpr TQuoteMode QuoteModes[] = {TQuoteMode::Auto, TQuoteMode::On, TQuoteMode::Off};

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, const QRect& bounds) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(bounds);
  return button;
}

}  // namespace

TFormSetSplit::TFormSetSplit(QWidget* owner, TCodePage codePage) : TModalDialog(owner), FCodePage(std::move(codePage)) {
  setWindowTitle(QString::fromUtf8(SplitDialogCaption));
  setFixedSize(Layout.Form);

  RBtnNULL = MakeRadio(this, "RBtnNULL", UnseenSeparatorName(NoSeparator), Layout.RBtnNULL);
  RBtnTab = MakeRadio(this, "RBtnTab", UnseenSeparatorName(TabSeparator), Layout.RBtnTab);
  RBtnOther = MakeRadio(this, "RBtnOther", QString::fromUtf8(SplitOther), Layout.RBtnOther);
  EditSplit = new QLineEdit(QString(QLatin1Char(DefaultSeparator)), this);
  EditSplit->setObjectName(QStringLiteral("EditSplit"));
  EditSplit->setGeometry(Layout.EditSplit);
  EditSplit->setEnabled(false);
  EditSplit->setMaxLength(1);
  auto* validator = new TSingleByteValidator(FCodePage, EditSplit);
  EditSplit->setValidator(validator);
  // A refused character is said to be refused, where the user typed it.
  connect(EditSplit, &QLineEdit::inputRejected, this, [this, validator] {
    if (validator->Refused().isEmpty()) return;
    const QString text =
        QString::fromUtf8(SplitNotOneByte).arg(validator->Refused(), QString::fromStdString(FCodePage.Name()));
    QToolTip::showText(EditSplit->mapToGlobal(QPoint(0, EditSplit->height())), text, EditSplit);
  });
  EditSplit->setTextMargins(0, 0, 0, 0);
  BtnOK = MakeButton(this, "BtnOK", OkCaption, Layout.BtnOK);
  BtnOK->setDefault(true);
  BtnCancel = MakeButton(this, "BtnCancel", CancelCaption, Layout.BtnCancel);
  RBtnBlank = MakeRadio(this, "RBtnBlank", UnseenSeparatorName(BlankSeparator), Layout.RBtnBlank);
  ComboQuotes = new QComboBox(this);
  ComboQuotes->setObjectName(QStringLiteral("ComboQuotes"));
  ComboQuotes->setGeometry(Layout.ComboQuotes);
  for (const char* caption : {QuotesAuto, QuotesOn, QuotesOff}) ComboQuotes->addItem(QString::fromUtf8(caption));
  LabelQuotes = new QLabel(QString::fromUtf8(QuotesLabel), this);
  LabelQuotes->setObjectName(QStringLiteral("LabelQuotes"));
  LabelQuotes->setGeometry(Layout.LabelQuotes);
  LabelQuotes->setBuddy(ComboQuotes);

  // Tab order as laid out: none, Tab, space, other, the edit, OK, Cancel.
  setTabOrder(RBtnNULL, RBtnTab);
  setTabOrder(RBtnTab, RBtnBlank);
  setTabOrder(RBtnBlank, RBtnOther);
  setTabOrder(RBtnOther, EditSplit);
  setTabOrder(EditSplit, BtnOK);
  setTabOrder(BtnOK, BtnCancel);
  setTabOrder(BtnCancel, ComboQuotes);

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
  ComboQuotes->setCurrentIndex(0);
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
  // The group's focus starts on its choice: Qt then keeps Tab for the
  // focused button alone, and the arrow keys choose from a checked one.
  selected->setFocus();
  ComboQuotes->setCurrentIndex(
      static_cast<int>(std::find(std::begin(QuoteModes), std::end(QuoteModes), QuoteMode) - std::begin(QuoteModes)));
  if (selected == RBtnOther) {
    std::u16string text;
    FCodePage.Decode(std::string_view(&SplitChar, 1), text);
    EditSplit->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
}

void TFormSetSplit::RBtnClick(QObject* sender) {
  if (sender == RBtnOther) {
    EditSplit->setText(QString(QLatin1Char(DefaultSeparator)));
    EditSplit->setEnabled(true);
  } else {
    EditSplit->setEnabled(false);
  }
}

void TFormSetSplit::RBtnDblClick(QObject* /*sender*/) { BtnOKClick(); }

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
  QuoteMode = QuoteModes[std::max(0, ComboQuotes->currentIndex())];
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

#include "SetSplit.moc"
