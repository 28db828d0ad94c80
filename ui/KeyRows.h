#pragma once

#include <vector>

class QComboBox;
class QRadioButton;
class QWidget;

namespace lorvane::ui {

// The key rows' geometry in the dialog's scrolling area: the main window
// places the rows, the dialog sizes the area to hold them.
constexpr int KeyRowPitch = 28;
constexpr int KeyRowWidth = 215;

// The controls of the sort-key dialog's key rows, one entry per column.
using TArrayPanel = std::vector<QWidget*>;
using TArrayComboBox = std::vector<QComboBox*>;
using TArrayRadioButton = std::vector<QRadioButton*>;

}  // namespace lorvane::ui
