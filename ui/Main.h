#pragma once

#include <QFuture>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "sort/RowSort.h"
#include "ui/NoticeBar.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QPushButton;

namespace lorvane::ui {

class TCellFinder;
class TCommandWorker;
class TDocumentModel;
class TFileDialog;
class TFindBar;
class TFormSetSortKey;
class TListView;
class TStatusBar;
class TViewer;

// Shows a saved file to the user; by default the desktop's text viewer.
using TViewerStart = std::function<void(const std::string& path)>;

// The main window: four commands (separator, open, sort, save) over one
// table document shown in a virtual list, and what table programs offer
// beside them: a click on a column's header sorts by it, the last sort can
// be undone and the file's order brought back, and a bar finds a text.
class TFormMain final : public QWidget {
  Q_OBJECT

 public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // Replaces what a successful save starts the viewer with.
  void SetViewerStart(TViewerStart viewerStart) { FViewerStart = std::move(viewerStart); }
  // Also tells `listener` how long work goes, on the working thread.
  void SetProgressListener(TProgress::TListener listener);
  const TTableDocument& Document() const { return FDocument; }

  // Opens `path` as the Open command does once its dialog has chosen it: the
  // file name, the proposed save name, the load, and the same message when
  // it fails. For a file named on the command line or dropped on the window.
  void OpenFile(const std::string& path);

  QWidget* PanelTop;
  QPushButton* BtnSpit;
  QPushButton* BtnOpen;
  QPushButton* BtnSort;
  QPushButton* BtnSave;
  QPushButton* BtnUndo;
  QPushButton* BtnRestore;
  // Whether a successful save shows the file in the desktop's viewer.
  QCheckBox* ViewerCheck;
  TListView* ListView;
  TFindBar* FindBar;
  // Above the list: a separator that would cut a one-column file into
  // columns, why quotes were not read, and how many rows lost text after a
  // CR or NUL byte.
  TNoticeBar* SeparatorBar;
  TNoticeBar* QuoteBar;
  TNoticeBar* LostTextBar;
  TNoticeBar* CollationBar;
  // A first row that looks like the columns' names, offered as the header row.
  TNoticeBar* HeaderBar;
  TStatusBar* StatusBar;
  TFileDialog* OpenDialog;
  TFileDialog* SaveDialog;

 signals:
  // A command has ended, its work and messages too, and the buttons are on again.
  void CommandEnded();

 protected:
  // Closing while a command works cancels it and closes once it has stopped.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BtnSpitClick(QObject* sender);
  void BtnOpenClick(QObject* sender);
  void BtnSortClick(QObject* sender);
  void BtnSaveClick(QObject* sender);
  // Ctrl+Z: the order, the header row and the keys from before the last sort.
  void BtnUndoClick();
  // The rows in the file's order, which Ctrl+Z takes back as it would a sort.
  void BtnRestoreClick();
  // Sorts by the clicked column, with the kind the sort-key dialog last had
  // for it (else the kind guessed for it) and the sort order it last had.
  void HeaderClick(int column, bool shift);

  // Dropping one local file on the window opens it, unless a command runs:
  // the window takes no drop while its Open button is off.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The Open command's steps after its dialog, for the path chosen.
  QFuture<void> OpenChosenFile(const std::string& path);
  // The open dialog starts in the folder a file was last opened from, in
  // this run or an earlier one.
  void ShowLastOpenFolder();
  void RememberOpenFolder(const std::string& path);

  void ClearDocument();
  // Loads `path` with `splitChar` and `quoteMode` into a document of its
  // own off the window's thread. The list goes on showing the document it
  // has until the new one has loaded, and keeps it when the load fails or
  // is cancelled. With `readPlainSeparator`, a file that plainly holds
  // commas or Tabs and no `splitChar` is read with those (PlainSeparator).
  QFuture<void> LoadFile(const std::string& path, char splitChar, TQuoteMode quoteMode, bool readPlainSeparator);
  // The file shown read again with `splitChar` and `quoteMode`.
  QFuture<void> ReloadWith(char splitChar, TQuoteMode quoteMode);
  void ShowLoadResult(const TLoadResult& result, TTableDocument& loaded, char requestedSplitChar);
  // Offers the first row as the header row where it looks like one, or
  // takes it as the user last chose for this file.
  void ShowHeaderRowChoice();
  // The sort-key dialog as each sort command starts it.
  void PresetSortKeys();
  // The same collator lorvane-sort makes for --collation with `collation`
  // (or for the locale when that is empty) and, with `ignoreCase`, -f. An
  // order ICU does not know is said in a bar, and the neutral order sorts.
  TCollator CollatorFor(const QString& collation, bool ignoreCase);
  // The sort that the sort command and a header click share: the rows
  // sorted by `keys` off the window's thread with the header row as
  // `headerRow` says, with `unique` those equal on every key to one before
  // them dropped, and the order before kept for undoing it.
  QFuture<void> SortRows(const std::vector<TSortKey>& keys, bool headerRow, const TCollator& collator, bool unique);

  // What a sort changes, for undoing it.
  struct TSortState {
    TRowOrder Order;
    bool HeaderRow;
    std::vector<TSortKey> Keys;
    bool Sorted;
  };
  // The state but its order, which PutSortState hands back as it replaces
  // it: a copy would hold a third row order at the height of a sort.
  TSortState CurrentSortState() const;
  TRowOrder PutSortState(TSortState state);

  // The find bar's steps: a search of the text typed, going to the cell
  // found after (or before) the current one, and a new count whenever the
  // rows have changed.
  void OpenFindBar();
  void FindTyped();
  void FindAgain();
  void ShowFound();
  void GoToFound(bool backwards);
  void GoToCell(int index);
  // Takes the header row check box's state for the document: a header row
  // is the file's first row, put back first where an earlier sort moved it.
  // Returns what UndoHeaderRow needs to put things back.
  struct THeaderUndo {
    bool HadHeaderRow;
    std::size_t MovedFrom;
  };
  THeaderUndo ApplyHeaderRow(bool headerRow);
  void UndoHeaderRow(const THeaderUndo& undo);
  void EnableButtons();
  void DisableButtons(QObject* sender);
  void SetCommandsEnabled(bool enabled);
  // Runs a command between DisableButtons and EnableButtons: `command` takes
  // its first steps (a dialog, say) and returns the future of the rest, the
  // work and what follows it on the window's thread. Memory running out in
  // any step ends the command with a message and an empty document.
  void RunCommand(QObject* sender, const std::function<QFuture<void>()>& command);
  void ShowError(const char* format, const std::string& path, const std::string& reason, const TFailureDetail& detail);
  // What the load found beside the rows: a better separator, quotes not read.
  void ShowLoadNotices(const TLoadResult& result);

  TTableDocument FDocument;
  TDocumentModel* FModel;
  TCommandWorker* FWorker;
  char FSuggestedSeparator = DefaultSeparator;
  // The separator the user chose, which each open starts from; the
  // document's own is the one its file was read with.
  char FChosenSeparator = DefaultSeparator;
  // Per file, while the program runs: whether its first row was last
  // chosen as the header row.
  std::map<std::string, bool> FHeaderRowChoices;
  TFormSetSortKey* FFormSetSortKey;
  TViewerStart FViewerStart;
  TViewer* FViewer;
  // Per column, the kind its fields and title suggest (GuessColumnKind).
  std::vector<TKeyKind> FGuessedKinds;
  // Per column, the kind a header click sorts it as: the one the sort-key
  // dialog last sorted it as, else the guess.
  std::vector<TKeyKind> FColumnKinds;
  std::optional<TSortState> FUndo;
  bool FSorted = false;
  TCellFinder* FFinder;
  QTimer FFindDelay;
  // Where a search under way goes once it has found its cells: nowhere (it
  // only counts), to the first cell from the current one on, or to the cell
  // after or before the current one.
  enum class TFindGoes { Nowhere, FromCurrent, Next, Previous };
  TFindGoes FFindGoes = TFindGoes::Nowhere;
};

}  // namespace lorvane::ui
