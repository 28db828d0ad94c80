#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "document/TableDocument.h"

namespace lorvane::ui {

// A cell of the list: its row as shown and its column.
struct TCell {
  int Row;
  int Column;
  auto operator<=>(const TCell&) const = default;
};

// Every cell among the first `rows` rows shown whose text, as the list shows
// it, holds `text` whatever the case and width (Ｆ is F), row by row and left to right; nothing
// once `stop` is set.
std::optional<std::vector<TCell>> FindCells(const TTableDocument& document, int rows, QString text,
                                            const std::atomic<bool>& stop);

// Finds a text in the list's cells off the window's thread, so that a
// search of a million rows leaves the window answering, and keeps the
// cells found for going from one to the next. The search reads the
// document: whatever changes it calls Stop() first.
class TCellFinder final : public QObject {
  Q_OBJECT

 public:
  TCellFinder(const TTableDocument& document, QObject* parent);
  ~TCellFinder() override;

  // Starts finding `text` among the first `rows` rows shown, in place of any
  // search before; Found() follows. An empty text finds nothing at once.
  void Find(const QString& text, int rows);
  // Stops the search under way, if any, and forgets what was found.
  void Stop();
  bool Searching() const { return FStop != nullptr; }

  const std::vector<TCell>& Cells() const { return FCells; }
  // The index in Cells() of the first cell after `from` (before it, with
  // `backwards`), going round past the end; -1 when nothing was found.
  int Next(TCell from, bool backwards) const;

 signals:
  void Found();

 private:
  const TTableDocument& FDocument;
  QFutureWatcher<std::optional<std::vector<TCell>>> FWatcher;
  // Set while a search is under way, and set to true to stop it.
  std::shared_ptr<std::atomic<bool>> FStop;
  std::vector<TCell> FCells;
};

}  // namespace lorvane::ui
