#pragma once

#include <QString>
#include <QStringList>

#include "sort/SortKey.h"

class QComboBox;
class QRadioButton;
class QWidget;

namespace lorvane::ui {

// The key rows' geometry in the dialog's scrolling area: row j's panel is at
// (0, KeyRowTop + KeyRowPitch × j), KeyRowWidth wide and at least
// KeyRowHeight tall. A row's column chooser and direction pair take its
// first ColumnAndDirectionWidth pixels; its kind chooser stands beside them.
constexpr int KeyRowTop = 8;
constexpr int KeyRowPitch = 28;
constexpr int ColumnAndDirectionWidth = 215;
constexpr int KindChooserWidth = 140;
constexpr int KeyRowWidth = ColumnAndDirectionWidth + KindChooserWidth;
constexpr int KeyRowHeight = 20;

// The object names of the key rows' controls: the kind of control followed
// by the row's index, "KeyCombo0" for row 0's combo box.
constexpr const char* KeyPanelName = "KeyPanel";
constexpr const char* KeyComboName = "KeyCombo";
constexpr const char* AscButtonName = "AscButton";
constexpr const char* DescButtonName = "DescButton";
constexpr const char* KindComboName = "KindCombo";
QString KeyRowControlName(const char* control, int index);

// One key row: a column chooser, an ascending/descending pair and what the
// fields are compared as, on a panel.
struct TKeyRow {
  QWidget* Panel;
  QComboBox* Combo;
  QRadioButton* Ascending;
  QRadioButton* Descending;
  QComboBox* Kind;
};

// The kind at `index` of the kind chooser, which lists the kinds in their
// table's order, 文本 (the default) first.
TKeyKind KindAt(int index);
// The index of `kind` in the kind chooser.
int KindIndex(TKeyKind kind);

// Names the column chooser's entries "列 k", or "列 k（title）" after the
// k-th of `titles` where there is one.
void LabelColumns(QComboBox* combo, const QStringList& titles);

// How many pixels the column chooser must widen to show its longest name
// whole (0 when it already does).
int ColumnChooserWidening(const QComboBox* combo);
// Makes `row`'s column chooser `widen` pixels wider than it was built, and
// moves the rest of the row along with it.
void WidenKeyRow(const TKeyRow& row, int widen);

// Builds key rows inside the dialog's scrolling area, each control at its
// place in the row and as tall as the font in use needs (a larger font than
// the layout's makes the rows taller, never closer together).
class TKeyRowBuilder {
 public:
  explicit TKeyRowBuilder(QWidget* area);

  // Row `index` of `count`: its combo box lists "<取消>" and the `count`
  // columns with nothing selected; "升序" and 文本 are selected.
  TKeyRow Build(int index, int count) const;
  int RowHeight() const { return FRowHeight; }

 private:
  QWidget* FArea;
  int FComboHeight;
  int FRadioHeight;
  int FRowHeight;
};

}  // namespace lorvane::ui
