#pragma once

namespace lorvane::ui {

// What a modal dialog of this program ends with, handed to QDialog::done().
enum TModalResult : int {
  ModalOk = 1,
  ModalCancel = 2,
};

}  // namespace lorvane::ui
