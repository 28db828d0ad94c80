#pragma once

#include "ui/KeyRows.h"
#include "ui/ModalDialog.h"

class QPushButton;
class QScrollArea;

namespace lorvane::ui {

// The sort-key dialog. The main window builds its key rows (one per column)
// inside ScrollContent after every load; the caller sets KeyCount and
// KeyCombos, runs exec() (ModalOk or ModalCancel) and reads the rows.
class TFormSetSortKey final : public TModalDialog {
  Q_OBJECT

 public:
  explicit TFormSetSortKey(QWidget* owner);

  // The client height for `rowCount` key rows `rowHeight` pixels tall: up to
  // twelve rows show at once.
  void FitKeyRows(int rowCount, int rowHeight);
  QWidget* ScrollContent() const { return FScrollContent; }

  int KeyCount = 0;
  const TArrayComboBox* KeyCombos = nullptr;

  QWidget* Panel;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QScrollArea* ScrollBox;

 private:
  void BtnOKClick();

  QWidget* FScrollContent;
};

}  // namespace lorvane::ui
