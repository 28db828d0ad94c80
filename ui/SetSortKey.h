#pragma once

#include <QString>
#include <QStringList>

#include <iterator>
#include <vector>

#include "collation/ChineseOrders.h"
#include "sort/SortKey.h"
#include "ui/KeyRows.h"
#include "ui/ModalDialog.h"
#include "ui/Strings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace lorvane::ui {

// The captions of the sort orders the dialog offers for the whole sort:
// the locale's, then one for each of ChineseOrderTags, in their order.
inline constexpr const char* SortOrderCaptions[] = {
    CollationLocale,         CollationPinyin,  CollationPinyinCharacters, CollationStroke,
    CollationNationalStroke, CollationRadical, CollationZhuyin,
};
static_assert(std::size(SortOrderCaptions) == 1 + std::size(ChineseOrderTags), "each order has a caption");

// The collation of the dialog's sort order `order`, as lorvane-sort's
// --collation names it ("" is the locale's).
inline const char* SortOrderCollation(std::size_t order) { return order == 0 ? "" : ChineseOrderTags[order - 1]; }

// The sort-key dialog: a key row per column of the loaded document, and the
// options for the whole sort. The caller sets the column count at each load
// and presets the dialog at each sort command, runs exec() (ModalOk or
// ModalCancel) and asks for the keys and options chosen.
class TFormSetSortKey final : public TModalDialog {
  Q_OBJECT

 public:
  explicit TFormSetSortKey(QWidget* owner);

  // A key row for each of `count` columns, in place of the rows before.
  void SetColumnCount(int count);
  int ColumnCount() const { return static_cast<int>(FRows.size()); }
  // Every sort command starts from the same keys: column 1 ascending in the
  // first row, the other rows empty and ascending. A row's kind starts at
  // `kinds`' kind of its column, as soon as it has one: the first row's at
  // once, any other's when a column is chosen in it. The header row
  // starts as `headerRow`; while it is checked, the column choosers name
  // the columns by `titles`, the first row's texts. The sort order starts
  // as the one with `collation`, blind to case and width where
  // `ignoreCase`; repeated rows are kept until asked otherwise.
  void Preset(bool headerRow, const QStringList& titles, const std::vector<TKeyKind>& kinds, const QString& collation,
              bool ignoreCase);

  // The keys chosen, one slot per row, empty where the row chooses none.
  TKeyList Keys() const;
  bool HeaderRow() const;
  // The collation of the chosen sort order ("" for the locale's).
  QString Collation() const;
  // Whether of rows equal on every chosen key only the first is kept.
  bool Unique() const;
  // Whether texts compare without regard to case and width.
  bool IgnoreCase() const;

  QWidget* ScrollContent() const { return FScrollContent; }

  QWidget* Panel;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QScrollArea* ScrollBox;
  // The options for the whole sort, between the key rows and the buttons.
  QWidget* PanelOptions;
  QCheckBox* HeaderCheck;
  QCheckBox* UniqueCheck;
  QLabel* LabelOrder;
  QComboBox* OrderCombo;
  QCheckBox* IgnoreCaseCheck;

 protected:
  // Every showing starts with the first key row in view and in focus, so
  // that the same keys pressed give the same keys chosen.
  void showEvent(QShowEvent* event) override;

 private:
  void BtnOKClick();
  void BuildOptions();
  // The client size for the key rows, FRowHeight pixels tall: up to twelve
  // rows show at once, above the options for the whole sort.
  void FitKeyRows();
  // Names the columns in every column chooser, by the titles while the
  // header row is checked.
  void LabelKeyColumns();

  QWidget* FScrollContent;
  std::vector<TKeyRow> FRows;
  int FRowHeight = KeyRowHeight;
  QStringList FTitles;
  // Per column, the kind a row starts at once the column is chosen in it.
  std::vector<TKeyKind> FKinds;
};

}  // namespace lorvane::ui
