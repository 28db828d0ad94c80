#pragma once

#include <vector>

class QComboBox;
class QRadioButton;
class QWidget;

namespace lorvane::ui {

// The controls of the sort-key dialog's key rows, one entry per column.
using TArrayPanel = std::vector<QWidget*>;
using TArrayComboBox = std::vector<QComboBox*>;
using TArrayRadioButton = std::vector<QRadioButton*>;

}  // namespace lorvane::ui
