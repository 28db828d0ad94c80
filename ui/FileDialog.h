#pragma once

#include <QFileDialog>

class QLineEdit;

namespace lorvane::ui {

// The open and save dialogs: Qt's own file dialog, the same on every
// desktop, offering text files and adding their suffix to a typed name.
class TFileDialog final : public QFileDialog {
  Q_OBJECT

 public:
  TFileDialog(QWidget* owner, const char* title, AcceptMode mode);

  // Empties the name box, so that the next showing proposes no file.
  // (selectFile() ignores an empty name.)
  void ClearFileName();
  // Chooses the filter that lists files like `name` (CSV 文件 for a .csv
  // name), and its suffix for a typed name without one; 所有文件 for a
  // suffix that no filter names.
  void SelectFilterFor(const QString& name);

 protected:
  // A typed pattern such as "*" or "*.csv" that names no file lists the
  // files it matches instead, as file dialogs commonly do. The open dialog
  // opens a typed name that exists as it stands; only a name that does not
  // gets the suffix.
  void accept() override;
  // Closes the name box's completion list with the dialog: left open, it
  // would stay on screen and take the next key or click meant for the window.
  void done(int result) override;

 private:
  // Qt's own name box, found by its object name; null should Qt rename it,
  // and every use then falls back to what the public API offers.
  QLineEdit* NameBox() const;
  void ListMatching(const QString& pattern);
  void MakeRoomForColumns();

  QString FSuffix;
};

}  // namespace lorvane::ui
