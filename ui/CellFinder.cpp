#include "ui/CellFinder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <new>

#include "collation/CaseWidthFold.h"
#include "support/ParallelFor.h"
#include "ui/ShownText.h"
#include "ui/WorkResult.h"

namespace lorvane::ui {

namespace {

// How many rows are looked at between two looks at the stop flag.
constexpr int RowsBetweenStops = 4096;
// Two cores, as the quoted split of a load takes.
constexpr std::size_t FindShares = 2;

// Full- and half-width forms as their ordinary ones, which the search takes
// them for as 忽略大小写和全半角 does.
void FoldWidth(char16_t* begin, char16_t* end) {
  for (char16_t* unit = begin; unit != end; ++unit) *unit = static_cast<char16_t>(OrdinaryWidth(*unit));
}

// What FindCells finds among the rows from `begin` to `end`.
std::optional<std::vector<TCell>> FindCellsIn(const TTableDocument& document, int begin, int end, const QString& text,
                                              const std::atomic<bool>& stop) {
  const TCodePage codePage(document.Encoding().TextCodePage);
  const auto columns = static_cast<int>(document.ColCount());
  std::u16string shown;
  std::vector<TCell> cells;
  for (int row = begin; row < end; ++row) {
    if ((row - begin) % RowsBetweenStops == 0 && stop.load(std::memory_order_relaxed)) return std::nullopt;
    for (int column = 0; column < columns; ++column) {
      ShownText(codePage, document.Field(row, column), shown);
      FoldWidth(shown.data(), shown.data() + shown.size());
      if (QStringView(shown.data(), static_cast<qsizetype>(shown.size())).contains(text, Qt::CaseInsensitive)) {
        cells.push_back(TCell{row, column});
      }
    }
  }
  return cells;
}

}  // namespace

std::optional<std::vector<TCell>> FindCells(const TTableDocument& document, int rows, QString text,
                                            const std::atomic<bool>& stop) {
  auto* units = reinterpret_cast<char16_t*>(text.data());
  FoldWidth(units, units + text.size());
  // Each share of the rows is looked at on a core of its own; the cells
  // come out in the rows' order as the shares are joined.
  std::array<std::optional<std::vector<TCell>>, FindShares> found;
  ParallelFor(FindShares, [&](std::size_t share) {
    const auto begin = static_cast<int>(static_cast<std::int64_t>(rows) * share / FindShares);
    const auto end = static_cast<int>(static_cast<std::int64_t>(rows) * (share + 1) / FindShares);
    try {
      found[share] = FindCellsIn(document, begin, end, text, stop);
    } catch (const std::bad_alloc&) {
      found[share].reset();
    }
  });
  std::vector<TCell> cells;
  for (std::optional<std::vector<TCell>>& share : found) {
    if (!share) return std::nullopt;
    cells.insert(cells.end(), share->begin(), share->end());
  }
  return cells;
}

TCellFinder::TCellFinder(const TTableDocument& document, QObject* parent) : QObject(parent), FDocument(document) {
  connect(&FWatcher, &QFutureWatcherBase::finished, this, [this] {
    // A search stopped meanwhile has nothing to tell.
    if (!FStop) return;
    FStop.reset();
    std::optional<std::vector<TCell>> cells;
    try {
      cells = TakeWorkResult(FWatcher.future());
    } catch (const std::bad_alloc&) {
      // Too many cells for memory: the search shows nothing rather than a
      // count it could not make.
    }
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
