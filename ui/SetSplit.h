#pragma once

#include "document/QuoteMode.h"
#include "document/Separator.h"
#include "encoding/CodePage.h"
#include "ui/ModalDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lorvane::ui {

// The separator dialog: none, Tab, space, or one other single-byte character,
// and whether quoted fields are read. The caller sets SplitChar and
// QuoteMode, runs exec() (ModalOk or ModalCancel) and reads both back.
class TFormSetSplit final : public TModalDialog {
  Q_OBJECT

 public:
  TFormSetSplit(QWidget* owner, TCodePage codePage);

  char SplitChar = DefaultSeparator;
  TQuoteMode QuoteMode = TQuoteMode::Auto;

  QRadioButton* RBtnNULL;
  QRadioButton* RBtnTab;
  QRadioButton* RBtnOther;
  QLineEdit* EditSplit;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QRadioButton* RBtnBlank;
  QLabel* LabelQuotes;
  QComboBox* ComboQuotes;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void RBtnClick(QObject* sender);
  void RBtnDblClick(QObject* sender);
  void BtnOKClick();

  TCodePage FCodePage;
};

}  // namespace lorvane::ui
