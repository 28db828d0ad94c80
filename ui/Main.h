#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>
#include <string>

#include "collation/Collator.h"
#include "document/TableDocument.h"
#include "sort/RowSort.h"
#include "ui/NoticeBar.h"

class QDragEnterEvent;
class QDropEvent;
class QPushButton;

namespace lorvane::ui {

class TCommandWorker;
class TDocumentModel;
class TFileDialog;
class TFormSetSortKey;
class TListView;
class TStatusBar;

// Shows a saved file to the user; by default the desktop's text viewer.
using TViewerStart = std::function<void(const std::string& path)>;

// The main window: four commands (separator, open, sort, save) over one
// table document shown in a virtual list.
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
  TListView* ListView;
  // Above the list: a separator that would cut a one-column file into
  // columns, why quotes were not read, and how many rows lost text after a
  // CR or NUL byte.
  TNoticeBar* SeparatorBar;
  TNoticeBar* QuoteBar;
  TNoticeBar* LostTextBar;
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
  // Loads the document's file off the window's thread; the list shows it
  // once the load has ended.
  QFuture<void> LoadDocument();
  void ShowLoadResult(const TLoadResult& result);
  // The sort-key dialog as each sort command starts it.
  void PresetSortKeys();
  TCollator ChosenCollator() const;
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
  TFormSetSortKey* FFormSetSortKey;
  TViewerStart FViewerStart;
};

}  // namespace lorvane::ui
