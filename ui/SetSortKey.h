#pragma once

#include <QString>

#include "ui/KeyRows.h"
#include "ui/ModalDialog.h"
#include "ui/Strings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace lorvane::ui {

// The sort orders the dialog offers for the whole sort: the caption, and
// the collation as lorvane-sort's --collation names it ("" is the locale's).
struct TSortOrder {
  const char* Caption;
  const char* Collation;
};
inline constexpr TSortOrder SortOrders[] = {
    {CollationLocale, ""},
    {CollationPinyin, "zh-u-co-pinyin"},
    {CollationStroke, "zh-u-co-stroke"},
    {CollationRadical, "zh-u-co-unihan"},
    {CollationZhuyin, "zh-u-co-zhuyin"},
};

// The sort-key dialog. The main window builds its key rows (one per column)
// inside ScrollContent after every load; the caller sets KeyCount and
// KeyCombos, runs exec() (ModalOk or ModalCancel) and reads the rows, the
// header row check box and the sort order.
class TFormSetSortKey final : public TModalDialog {
  Q_OBJECT

 public:
  explicit TFormSetSortKey(QWidget* owner);

  // The client size for `rowCount` key rows `rowHeight` pixels tall: up to
  // twelve rows show at once, above the options for the whole sort.
  void FitKeyRows(int rowCount, int rowHeight);
  QWidget* ScrollContent() const { return FScrollContent; }

  // The collation of the chosen sort order ("" for the locale's), and the
  // choice of the order with that collation (the locale's when none has it).
  QString Collation() const;
  void SelectCollation(const QString& collation);

  int KeyCount = 0;
  const TArrayComboBox* KeyCombos = nullptr;

  QWidget* Panel;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QScrollArea* ScrollBox;
  // The options for the whole sort, between the key rows and the buttons.
  QWidget* PanelOptions;
  QCheckBox* HeaderCheck;
  QLabel* LabelOrder;
  QComboBox* OrderCombo;

 protected:
  // Every showing starts with the first key row in view and in focus, so
  // that the same keys pressed give the same keys chosen.
  void showEvent(QShowEvent* event) override;

 private:
  void BtnOKClick();
  void BuildOptions();

  QWidget* FScrollContent;
};

}  // namespace lorvane::ui
