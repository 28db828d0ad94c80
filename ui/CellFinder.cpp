#include "ui/CellFinder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "ui/ShownText.h"

namespace lorvane::ui {

namespace {

// How many rows are looked at between two looks at the stop flag.
constexpr int RowsBetweenStops = 4096;

}  // namespace

std::optional<std::vector<TCell>> FindCells(const TTableDocument& document, int rows, const QString& text,
                                            const std::atomic<bool>& stop) {
  const TCodePage codePage(document.Encoding().TextCodePage);
  const auto columns = static_cast<int>(document.ColCount());
  std::u16string shown;
  std::vector<TCell> cells;
  for (int row = 0; row < rows; ++row) {
    if (row % RowsBetweenStops == 0 && stop.load(std::memory_order_relaxed)) return std::nullopt;
    for (int column = 0; column < columns; ++column) {
      ShownText(codePage, document.Field(row, column), shown);
      if (QStringView(shown.data(), static_cast<qsizetype>(shown.size())).contains(text, Qt::CaseInsensitive)) {
        cells.push_back(TCell{row, column});
      }
    }
  }
  return cells;
}

TCellFinder::TCellFinder(const TTableDocument& document, QObject* parent) : QObject(parent), FDocument(document) {
  connect(&FWatcher, &QFutureWatcherBase::finished, this, [this] {
    // A search stopped meanwhile has nothing to tell.
    if (!FStop) return;
    FStop.reset();
    std::optional<std::vector<TCell>> cells = FWatcher.future().takeResult();
    if (!cells) return;
    FCells = std::move(*cells);
    emit Found();
  });
}

TCellFinder::~TCellFinder() { Stop(); }

void TCellFinder::Find(const QString& text, int rows) {
  Stop();
  if (text.isEmpty()) return emit Found();
  FStop = std::make_shared<std::atomic<bool>>(false);
  FWatcher.setFuture(QtConcurrent::run(
      [&document = FDocument, rows, text, stop = FStop] { return FindCells(document, rows, text, *stop); }));
}

void TCellFinder::Stop() {
  if (FStop) {
    FStop->store(true);
    FWatcher.waitForFinished();
    FStop.reset();
  }
  FCells.clear();
}

int TCellFinder::Next(TCell from, bool backwards) const {
  if (FCells.empty()) return -1;
  const auto count = static_cast<int>(FCells.size());
  if (backwards) {
    const auto before = std::lower_bound(FCells.begin(), FCells.end(), from);
    return before == FCells.begin() ? count - 1 : static_cast<int>(before - FCells.begin()) - 1;
  }
  const auto after = std::upper_bound(FCells.begin(), FCells.end(), from);
  return after == FCells.end() ? 0 : static_cast<int>(after - FCells.begin());
}

}  // namespace lorvane::ui
