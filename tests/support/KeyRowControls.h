#pragma once

// The sort-key dialog's key-row controls, found by their object names, for
// programs that drive the window as a user would.

#include <QComboBox>
#include <QRadioButton>
#include <QWidget>

#include "ui/KeyRows.h"

namespace lorvane::test {

inline QComboBox* KeyCombo(const QWidget* dialog, int row) {
  return dialog->findChild<QComboBox*>(ui::KeyRowControlName(ui::KeyComboName, row));
}

inline QRadioButton* AscButton(const QWidget* dialog, int row) {
  return dialog->findChild<QRadioButton*>(ui::KeyRowControlName(ui::AscButtonName, row));
}

inline QRadioButton* DescButton(const QWidget* dialog, int row) {
  return dialog->findChild<QRadioButton*>(ui::KeyRowControlName(ui::DescButtonName, row));
}

inline QComboBox* KindCombo(const QWidget* dialog, int row) {
  return dialog->findChild<QComboBox*>(ui::KeyRowControlName(ui::KindComboName, row));
}

}  // namespace lorvane::test
