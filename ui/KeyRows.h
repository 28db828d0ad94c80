#pragma once

#include <QString>

#include <vector>

class QComboBox;
class QRadioButton;
class QWidget;

namespace lorvane::ui {

// The key rows' geometry in the dialog's scrolling area: row j's panel is at
// (0, KeyRowTop + KeyRowPitch × j), KeyRowWidth wide and at least
// KeyRowHeight tall. The main window places the rows, the dialog sizes the
// area to hold them.
constexpr int KeyRowTop = 8;
constexpr int KeyRowPitch = 28;
constexpr int KeyRowWidth = 215;
constexpr int KeyRowHeight = 20;

// The object names of the key rows' controls: the kind of control followed
// by the row's index, "KeyCombo0" for row 0's combo box.
constexpr const char* KeyPanelName = "KeyPanel";
constexpr const char* KeyComboName = "KeyCombo";
constexpr const char* AscButtonName = "AscButton";
constexpr const char* DescButtonName = "DescButton";
QString KeyRowControlName(const char* control, int index);

// The controls of the sort-key dialog's key rows, one entry per column.
using TArrayPanel = std::vector<QWidget*>;
using TArrayComboBox = std::vector<QComboBox*>;
using TArrayRadioButton = std::vector<QRadioButton*>;

// One key row: a column chooser and an ascending/descending pair on a panel.
struct TKeyRow {
  QWidget* Panel;
  QComboBox* Combo;
  QRadioButton* Ascending;
  QRadioButton* Descending;
};

// Builds key rows inside the dialog's scrolling area, each control at its
// place in the row and as tall as the font in use needs (a larger font than
// the layout's makes the rows taller, never closer together).
class TKeyRowBuilder {
 public:
  explicit TKeyRowBuilder(QWidget* area);

  // Row `index` of `count`: its combo box lists "<取消>" and the `count`
  // columns with nothing selected; "升序" is selected.
  TKeyRow Build(int index, int count) const;
  int RowHeight() const { return FRowHeight; }

 private:
  QWidget* FArea;
  int FComboHeight;
  int FRadioHeight;
  int FRowHeight;
};

}  // namespace lorvane::ui
