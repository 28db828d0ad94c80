#pragma once

#include "document/Separator.h"
#include "platform/CodePage.h"
#include "ui/ModalDialog.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lorvane::ui {

// The separator dialog: none, Tab, space, or one other single-byte character.
// The caller sets SplitChar, runs exec() (ModalOk or ModalCancel) and reads
// SplitChar back.
class TFormSetSplit final : public TModalDialog {
  Q_OBJECT

 public:
  TFormSetSplit(QWidget* owner, TCodePage codePage);

  char SplitChar = DefaultSeparator;

  QRadioButton* RBtnNULL;
  QRadioButton* RBtnTab;
  QRadioButton* RBtnOther;
  QLineEdit* EditSplit;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QRadioButton* RBtnBlank;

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
