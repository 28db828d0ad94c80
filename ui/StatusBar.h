#pragma once

#include <QStatusBar>

#include "document/TableDocument.h"

class QLabel;

namespace lorvane::ui {

// The bar at the window's foot: what is loaded (the file's name, its rows
// and columns, its separator, encoding and line break) and where it was last
// saved. The file's name keeps its room however narrow the window; the
// whole path is its tool tip.
class TStatusBar final : public QStatusBar {
  Q_OBJECT

 public:
  explicit TStatusBar(QWidget* parent);

  // Describes the loaded `document`; a document without rows shows nothing.
  // Forgets any saved path.
  void ShowDocument(const TTableDocument& document);
  void ShowSaved(const std::string& path);
  // Says that the last sort dropped `rows` repeated rows (nothing for 0),
  // until the next ShowDocument.
  void ShowRowsDropped(std::int64_t rows);
  // The viewer could not show the file saved at `path`.
  void ShowViewerFailed(const QString& path);
  // A word on the last command (cancelled, say) until the next one starts;
  // an empty `text` takes it away.
  void ShowNote(const QString& text);

  QLabel* LabelFile;
  QLabel* LabelRows;
  QLabel* LabelColumns;
  QLabel* LabelSeparator;
  QLabel* LabelEncoding;
  QLabel* LabelLineBreak;
  QLabel* LabelQuotes;
  QLabel* LabelSaved;
  QLabel* LabelDropped;
  QLabel* LabelNote;

 private:
  QLabel* AddLabel(const char* name, bool stretches);
};

}  // namespace lorvane::ui
