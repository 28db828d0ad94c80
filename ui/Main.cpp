#include "ui/Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <exception>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "collation/CollationName.h"
#include "encoding/CodePage.h"
#include "encoding/LocaleEnvironment.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "sort/SortKey.h"
#include "ui/CellFinder.h"
#include "ui/CommandWorker.h"
#include "ui/CountText.h"
#include "ui/DocumentModel.h"
#include "ui/ErrorBox.h"
#include "ui/FailureText.h"
#include "ui/FileDialog.h"
#include "ui/FindBar.h"
#include "ui/HeaderGuess.h"
#include "ui/HeaderKeys.h"
#include "ui/ListView.h"
#include "ui/ModalDialog.h"
#include "ui/ModalResult.h"
#include "ui/SeparatorNames.h"
#include "ui/SetSortKey.h"
#include "ui/SetSplit.h"
#include "ui/Settings.h"
#include "ui/StatusBar.h"
#include "ui/Strings.h"
#include "ui/Viewer.h"

namespace lorvane::ui {

namespace {

// The window's layout: its place on the screen, the top panel's height and
// its buttons from left to right. The list fills the rest.
constexpr struct TLayout {
  QRect Form{203, 115, 783, 540};
  int PanelTopHeight = 51;
  QRect BtnSpit{42, 13, 75, 25};
  QRect BtnOpen{138, 13, 75, 25};
  QRect BtnSort{234, 13, 75, 25};
  QRect BtnSave{330, 13, 75, 25};
  // The controls after the four buttons follow at the buttons' pitch, each
  // as wide as its text needs; the window is never narrower than them all.
  int ButtonGap = 21;
} Layout{};

// The steps of each command's work, for its progress window.
const TWorkSteps LoadSteps{{TPhase::Reading}, {TPhase::Splitting}};
const TWorkSteps SaveSteps{{TPhase::Writing}};

// The passes of a sort, one a key from the last key to the first, each
// ranking its column and then ordering the rows.
TWorkSteps SortSteps(const std::vector<TSortKey>& keys) {
  TWorkSteps steps;
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    steps.push_back({TPhase::Ranking, key->Column});
    steps.push_back({TPhase::Sorting, key->Column});
  }
  return steps;
}

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The local file a drop carries first, or nothing when it carries none.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl& url = data->urls().constFirst();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromUtf8(MainCaption));
  setGeometry(Layout.Form);
  setAcceptDrops(true);

  PanelTop = new QWidget(this);
  PanelTop->setObjectName(QStringLiteral("PanelTop"));
  PanelTop->setFixedHeight(Layout.PanelTopHeight);
  BtnSpit = MakeButton(PanelTop, "BtnSpit", SplitButtonCaption, Layout.BtnSpit);
  BtnOpen = MakeButton(PanelTop, "BtnOpen", OpenButtonCaption, Layout.BtnOpen);
  BtnSort = MakeButton(PanelTop, "BtnSort", SortButtonCaption, Layout.BtnSort);
  BtnSave = MakeButton(PanelTop, "BtnSave", SaveButtonCaption, Layout.BtnSave);
  BtnUndo = MakeButton(PanelTop, "BtnUndo", UndoSortCaption, {});
  BtnRestore = MakeButton(PanelTop, "BtnRestore", RestoreOrderCaption, {});
  ListView = new TListView(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  // After the list, so that Tab goes from the list to the bars' buttons.
  FindBar = new TFindBar(this);
  FindBar->setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  SeparatorBar = new TNoticeBar(this);
  SeparatorBar->setObjectName(QStringLiteral("SeparatorBar"));
  QuoteBar = new TNoticeBar(this);
  QuoteBar->setObjectName(QStringLiteral("QuoteBar"));
  LostTextBar = new TNoticeBar(this);
  LostTextBar->setObjectName(QStringLiteral("LostTextBar"));
  CollationBar = new TNoticeBar(this);
  CollationBar->setObjectName(QStringLiteral("CollationBar"));
  CollationBar->hide();
  HeaderBar = new TNoticeBar(this);
  HeaderBar->setObjectName(QStringLiteral("HeaderBar"));
  layout->addWidget(PanelTop);
  layout->addWidget(SeparatorBar);
  layout->addWidget(QuoteBar);
  layout->addWidget(LostTextBar);
  layout->addWidget(CollationBar);
  layout->addWidget(HeaderBar);
  layout->addWidget(FindBar);
  layout->addWidget(ListView);
  StatusBar = new TStatusBar(this);
  layout->addWidget(StatusBar);
  // Made last, so that it is last in the focus chain too: a command's
  // button that goes off while in focus hands the focus on to the list, as
  // it always did, and not to the check box.
  ViewerCheck = new QCheckBox(QString::fromUtf8(ViewerCheckCaption), PanelTop);
  ViewerCheck->setObjectName(QStringLiteral("ViewerCheck"));
  ViewerCheck->setChecked(ViewerOn());
  int left = Layout.BtnSave.right() + 1;
  for (QWidget* control : std::initializer_list<QWidget*>{BtnUndo, BtnRestore, ViewerCheck}) {
    left += Layout.ButtonGap;
    const int width = std::max(Layout.BtnSave.width(), control->sizeHint().width());
    control->setGeometry(left, Layout.BtnSave.top(), width, Layout.BtnSave.height());
    left += width;
  }
  setMinimumWidth(left + Layout.BtnSpit.left());

  OpenDialog = new TFileDialog(this, OpenDialogTitle, QFileDialog::AcceptOpen);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  SaveDialog = new TFileDialog(this, SaveDialogTitle, QFileDialog::AcceptSave);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));

  connect(BtnSpit, &QPushButton::clicked, this, [this] { BtnSpitClick(BtnSpit); });
  connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(BtnOpen); });
  connect(BtnSort, &QPushButton::clicked, this, [this] { BtnSortClick(BtnSort); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(BtnSave); });
  connect(BtnUndo, &QPushButton::clicked, this, [this] { BtnUndoClick(); });
  connect(BtnRestore, &QPushButton::clicked, this, [this] { BtnRestoreClick(); });
  connect(ViewerCheck, &QCheckBox::toggled, this, [](bool on) { SaveViewerOn(on); });
  connect(ListView, &TListView::HeaderClicked, this, [this](int column, bool shift) { HeaderClick(column, shift); });
  connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, BtnUndo, &QPushButton::click);
  connect(SeparatorBar, &TNoticeBar::ActionClicked, this,
          [this] { RunCommand(BtnSpit, [this] { return ReloadWith(FSuggestedSeparator, FDocument.QuoteMode()); }); });
  connect(HeaderBar, &TNoticeBar::ActionClicked, this, [this] {
    HeaderBar->hide();
    FHeaderRowChoices[FDocument.FileName()] = true;
    ApplyHeaderRow(true);
  });

  // What the window does at creation: defaults, an empty document, and the
  // sort-key dialog that lives as long as the window.
  FModel = new TDocumentModel(FDocument, this);
  FWorker = new TCommandWorker(this);
  ListView->setModel(FModel);
  FFormSetSortKey = new TFormSetSortKey(this);
  FFinder = new TCellFinder(FDocument, this);
  ClearDocument();
  FViewer = new TViewer(this);
  connect(FViewer, &TViewer::Failed, StatusBar, &TStatusBar::ShowViewerFailed);
  FViewerStart = [this](const std::string& path) { FViewer->OpenInNotepad(QFile::decodeName(path.c_str())); };

  FFindDelay.setSingleShot(true);
  FFindDelay.setInterval(FindDelayMs);
  connect(&FFindDelay, &QTimer::timeout, this, [this] { FindTyped(); });
  connect(FindBar, &TFindBar::TextChanged, this, [this] { FFindDelay.start(); });
  connect(FindBar, &TFindBar::NextWanted, this, [this] { GoToFound(false); });
  connect(FindBar, &TFindBar::PreviousWanted, this, [this] { GoToFound(true); });
  connect(FindBar, &TFindBar::Closed, this, [this] {
    FFinder->Stop();
    ListView->setFocus(Qt::OtherFocusReason);
  });
  connect(FFinder, &TCellFinder::Found, this, [this] { ShowFound(); });
  connect(this, &TFormMain::CommandEnded, this, [this] { FindAgain(); });
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] { OpenFindBar(); });
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { GoToFound(false); });
  connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this), &QShortcut::activated, this,
          [this] { GoToFound(true); });
  EnableButtons();
}

TFormMain::~TFormMain() {
  // The work and the search read the document: they stop before it goes.
  FWorker->Stop();
  FFinder->Stop();
  ClearDocument();
}

void TFormMain::SetProgressListener(TProgress::TListener listener) { FWorker->SetListener(std::move(listener)); }

// The work stops at its next progress report, and the command ends as a
// cancelled one does, so that nothing is left half written; then the
// window closes.
void TFormMain::closeEvent(QCloseEvent* event) {
  if (!FWorker->Running()) return QWidget::closeEvent(event);
  FWorker->Cancel();
  connect(this, &TFormMain::CommandEnded, this, &QWidget::close, Qt::SingleShotConnection);
  event->ignore();
}

void TFormMain::EnableButtons() { SetCommandsEnabled(true); }

void TFormMain::DisableButtons(QObject* sender) {
  SetCommandsEnabled(false);
  if (auto* widget = qobject_cast<QWidget*>(sender)) widget->setEnabled(false);
}

// The bars' actions reload the file or change its header row, so they are
// off with the buttons; undo and the file's order are on where there is a
// sort to take back.
void TFormMain::SetCommandsEnabled(bool enabled) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{BtnSpit, BtnOpen, BtnSort, BtnSave, SeparatorBar, HeaderBar}) {
    control->setEnabled(enabled);
  }
  BtnUndo->setEnabled(enabled && FUndo.has_value());
  BtnRestore->setEnabled(enabled && FSorted);
}

namespace {

// What a failure says of itself.
QString FailureWords(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& known) {
    return QString::fromUtf8(known.what());
  } catch (...) {
    return QString::fromUtf8(UnknownFailure);
  }
}

}  // namespace

void TFormMain::RunCommand(QObject* sender, const std::function<QFuture<void>()>& command) {
  DisableButtons(sender);
  StatusBar->ShowNote({});
  // A load fills the document and a sort reorders it: the search, which
  // reads it, waits for the command's end.
  FFinder->Stop();
  QFuture<void> steps;
  try {
    steps = command();
  } catch (...) {
    steps = QtFuture::makeExceptionalFuture(std::current_exception());
  }
  steps
      .onFailed(this,
                [this](const std::bad_alloc&) {
                  ClearDocument();
                  ShowErrorBox(this, QString::fromUtf8(NotEnoughMemory));
                })
      .onFailed(this, [this](const TTextTooLong&) { ShowErrorBox(this, QString::fromUtf8(FieldTooLong)); })
      .onFailed(this,
                [this](const TCollationFailed& failure) {
                  ShowErrorBox(this, QString::fromUtf8(CollationFailed).arg(QString::fromUtf8(failure.what())));
                })
      // The last word on a failure nothing above expected: said, and the window usable again.
      .onFailed(
          this,
          [this] { ShowErrorBox(this, QString::fromUtf8(InternalError).arg(FailureWords(std::current_exception()))); })
      .then(this, [this] {
        EnableButtons();
        // A dialog that closed over another (the question before replacing
        // a file, say) can leave no window of the program active; the keys
        // belong to this one again.
        if (QApplication::activeWindow() == nullptr && isVisible()) activateWindow();
        emit CommandEnded();
      });
}

void TFormMain::ShowError(const char* format, const std::string& path, const std::string& reason,
                          const TFailureDetail& detail) {
  ShowErrorBox(this, QString::fromUtf8(format).arg(QFile::decodeName(path.c_str()), FailureText(reason, detail)));
}

void TFormMain::ClearDocument() {
  FFinder->Stop();
  // What the bars say, and what their buttons do, is of the document that goes.
  for (TNoticeBar* bar : {SeparatorBar, QuoteBar, LostTextBar, HeaderBar}) bar->hide();
  FUndo.reset();
  FSorted = false;
  FGuessedKinds.clear();
  FColumnKinds.clear();
  FModel->Clear();
  FFormSetSortKey->SetColumnCount(0);
  FDocument.ClearDocument();
  StatusBar->ShowDocument(FDocument);
}

QFuture<void> TFormMain::LoadFile(const std::string& path, char splitChar, TQuoteMode quoteMode,
                                  bool readPlainSeparator) {
  auto loaded = std::make_shared<TTableDocument>();
  loaded->SetFileName(path);
  loaded->SetSaveName(MakeSaveName(path));
  loaded->SetSplitChar(splitChar);
  loaded->SetQuoteMode(quoteMode);
  loaded->SetReadPlainSeparator(readPlainSeparator);
  return FWorker
      ->Run(OpenCommandName, LoadSteps, [loaded](TProgress& progress) { return loaded->LoadDocument(&progress); })
      .then(this, [this, loaded, splitChar](const TLoadResult& result) { ShowLoadResult(result, *loaded, splitChar); });
}

QFuture<void> TFormMain::ReloadWith(char splitChar, TQuoteMode quoteMode) {
  if (FDocument.FileName().empty()) {
    FDocument.SetSplitChar(splitChar);
    FDocument.SetQuoteMode(quoteMode);
    return QtFuture::makeReadyFuture();
  }
  return LoadFile(FDocument.FileName(), splitChar, quoteMode, false);
}

void TFormMain::ShowLoadResult(const TLoadResult& result, TTableDocument& loaded, char requestedSplitChar) {
  if (result.Status == TLoadStatus::Cancelled) return StatusBar->ShowNote(QString::fromUtf8(StatusCancelled));
  if (result.Status == TLoadStatus::Failed)
    return ShowError(OpenFailed, loaded.FileName(), result.Reason, result.Detail);
  if (result.Status != TLoadStatus::Loaded && result.Status != TLoadStatus::NoRows) return;
  // The file has loaded (an empty one too): it takes the old one's place.
  ClearDocument();
  FDocument = std::move(loaded);
  StatusBar->ShowDocument(FDocument);
  if (result.Status != TLoadStatus::Loaded) return;
  ShowLoadNotices(result);
  if (FDocument.SplitChar() != requestedSplitChar) {
    FSuggestedSeparator = requestedSplitChar;
    SeparatorBar->ShowNotice(QString::fromUtf8(SeparatorTaken).arg(SeparatorInSentence(FDocument.SplitChar())),
                             QString::fromUtf8(UseSeparator).arg(SeparatorInSentence(requestedSplitChar)));
  }
  FModel->ShowDocument();
  for (int column = 0; column < FModel->columnCount(); ++column) {
    FGuessedKinds.push_back(GuessColumnKind(FDocument, column, FModel->ColumnTitle(column)));
  }
  FColumnKinds = FGuessedKinds;
  ListView->FitRowNumbers(FDocument.RowCount());
  ListView->SetColumnWidthsFromLengths(result.ColWidths);
  FFormSetSortKey->SetColumnCount(FModel->columnCount());
  ShowHeaderRowChoice();
}

void TFormMain::ShowHeaderRowChoice() {
  const auto chosen = FHeaderRowChoices.find(FDocument.FileName());
  if (chosen == FHeaderRowChoices.end()) {
    if (LooksLikeHeaderRow(FDocument)) {
      HeaderBar->ShowNotice(QString::fromUtf8(HeaderRowSuggested), QString::fromUtf8(UseHeaderRow));
    }
    return;
  }
  if (chosen->second) ApplyHeaderRow(true);
}

void TFormMain::ShowLoadNotices(const TLoadResult& result) {
  if (result.QuoteFault.Found()) {
    QuoteBar->ShowNotice(QString::fromUtf8(QuotesNotRead).arg(result.QuoteFault.Line).arg(result.QuoteFault.Offset));
  }
  if (result.RowsLosingText != 0) {
    LostTextBar->ShowNotice(QString::fromUtf8(TextLostAfterCrOrNul).arg(CountText(result.RowsLosingText)));
  }
  if (result.SuggestedSeparator) {
    FSuggestedSeparator = *result.SuggestedSeparator;
    const QString name = SeparatorInSentence(FSuggestedSeparator);
    SeparatorBar->ShowNotice(QString::fromUtf8(SeparatorSuggested).arg(name),
                             QString::fromUtf8(UseSeparator).arg(name));
  }
}

void TFormMain::BtnSpitClick(QObject* sender) {
  RunCommand(sender, [this]() -> QFuture<void> {
    TFormSetSplit dialog(this, TCodePage(FDocument.Encoding().TextCodePage));
    dialog.SplitChar = FDocument.SplitChar();
    dialog.QuoteMode = FDocument.QuoteMode();
    const int result = dialog.exec();
    const char splitChar = dialog.SplitChar;
    if (result != ModalOk) return QtFuture::makeReadyFuture();
    // The separator confirmed is the one the next file is read with, also
    // where it is already the open file's (one read at once with commas).
    FChosenSeparator = splitChar;
    if (splitChar == FDocument.SplitChar() && dialog.QuoteMode == FDocument.QuoteMode()) {
      return QtFuture::makeReadyFuture();
    }
    return ReloadWith(splitChar, dialog.QuoteMode);
  });
}

void TFormMain::BtnOpenClick(QObject* sender) {
  RunCommand(sender, [this] {
    ShowLastOpenFolder();
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) {
      return QtFuture::makeReadyFuture();
    }
    const std::string path = PathBytes(OpenDialog->selectedFiles().constFirst());
    OpenDialog->ClearFileName();
    RememberOpenFolder(path);
    return OpenChosenFile(path);
  });
}

QFuture<void> TFormMain::OpenChosenFile(const std::string& path) {
  return LoadFile(path, FChosenSeparator, FDocument.QuoteMode(), true);
}

void TFormMain::OpenFile(const std::string& path) {
  RunCommand(BtnOpen, [this, &path] { return OpenChosenFile(path); });
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  if (BtnOpen->isEnabled() && !DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (!BtnOpen->isEnabled() || path.isEmpty()) return;
  event->acceptProposedAction();
  // The load and any message come after the drop has ended, from the event
  // loop, so the program the drop came from is not kept waiting.
  OpenFile(PathBytes(path));
}

void TFormMain::BtnSortClick(QObject* sender) {
  if (FDocument.RowCount() == 0) return StatusBar->ShowNote(QString::fromUtf8(StatusOpenFirst));
  RunCommand(sender, [this]() -> QFuture<void> {
    PresetSortKeys();
    if (FFormSetSortKey->exec() != ModalOk) return QtFuture::makeReadyFuture();

    const std::vector<TSortKey> keys = FilledKeys(FFormSetSortKey->Keys());
    for (const TSortKey& key : keys) FColumnKinds[static_cast<std::size_t>(key.Column)] = key.Kind;
    SaveCollation(FFormSetSortKey->Collation());
    SaveIgnoreCase(FFormSetSortKey->IgnoreCase());
    FHeaderRowChoices[FDocument.FileName()] = FFormSetSortKey->HeaderRow();
    if (FFormSetSortKey->HeaderRow()) HeaderBar->hide();
    return SortRows(keys, FFormSetSortKey->HeaderRow(),
                    CollatorFor(FFormSetSortKey->Collation(), FFormSetSortKey->IgnoreCase()),
                    FFormSetSortKey->Unique());
  });
}

void TFormMain::HeaderClick(int column, bool shift) {
  if (FDocument.RowCount() == 0 || !BtnSort->isEnabled()) return;
  const std::vector<TSortKey> keys =
      ClickedKeys(FModel->SortKeys(), column, shift, FColumnKinds[static_cast<std::size_t>(column)]);
  RunCommand(BtnSort, [this, keys] {
    return SortRows(keys, FDocument.HasHeaderRow(), CollatorFor(SavedCollation(), SavedIgnoreCase()), false);
  });
}

QFuture<void> TFormMain::SortRows(const std::vector<TSortKey>& keys, bool headerRow, const TCollator& collator,
                                  bool unique) {
  auto before = std::make_shared<TSortState>(CurrentSortState());
  const THeaderUndo undo = ApplyHeaderRow(headerRow);
  // The sort only reads the document, so the list goes on showing the
  // old order until the new one is put in place here.
  return FWorker
      ->Run(SortCommandName, SortSteps(keys),
            [this, keys, collator, unique](TProgress& progress) {
              return SortedRowOrder(FDocument, keys, collator, &progress, unique);
            })
      .then(this, [this, undo, before, keys](std::optional<TRowOrder> sorted) {
        if (!sorted) {
          StatusBar->ShowNote(QString::fromUtf8(StatusCancelled));
          return UndoHeaderRow(undo);
        }
        const auto dropped = static_cast<std::int64_t>(FDocument.RowOrder().size() - sorted->size());
        FUndo = std::move(*before);
        FUndo->Order = PutSortState({std::move(*sorted), FDocument.HasHeaderRow(), keys, true});
        StatusBar->ShowRowsDropped(dropped);
      });
}

TFormMain::TSortState TFormMain::CurrentSortState() const {
  return {{}, FDocument.HasHeaderRow(), FModel->SortKeys(), FSorted};
}

TRowOrder TFormMain::PutSortState(TSortState state) {
  TRowOrder replaced;
  if (state.Order.size() == FDocument.RowOrder().size()) {
    FModel->ReorderRows([this, &state, &replaced] { replaced = FDocument.SetRowOrder(std::move(state.Order)); });
  } else {
    // Repeated rows dropped, or brought back by an undo: the list counts
    // its rows again.
    replaced = FDocument.SetRowOrder(std::move(state.Order));
    FModel->ShowDocument();
    StatusBar->ShowDocument(FDocument);
  }
  if (state.HeaderRow != FDocument.HasHeaderRow()) {
    FDocument.SetHeaderRow(state.HeaderRow);
    FModel->HeaderRowChanged();
  }
  FModel->ShowSortKeys(std::move(state.Keys));
  FSorted = state.Sorted;
  return replaced;
}

void TFormMain::BtnUndoClick() {
  if (!FUndo) return;
  FFinder->Stop();
  TSortState state = std::move(*FUndo);
  FUndo.reset();
  PutSortState(std::move(state));
  EnableButtons();
  FindAgain();
}

// The rows lie in the file's order in one array, so that order is the
// order of their addresses.
void TFormMain::BtnRestoreClick() {
  if (!FSorted) return;
  FFinder->Stop();
  FUndo = CurrentSortState();
  TRowOrder order = FDocument.RowOrder();
  std::sort(order.begin(), order.end());
  FUndo->Order = PutSortState({std::move(order), FDocument.HasHeaderRow(), {}, false});
  EnableButtons();
  FindAgain();
}

void TFormMain::BtnSaveClick(QObject* sender) {
  if (FDocument.RowCount() == 0) return StatusBar->ShowNote(QString::fromUtf8(StatusOpenFirst));
  RunCommand(sender, [this] {
    SaveDialog->SelectFilterFor(QFile::decodeName(FDocument.SaveName().c_str()));
    SaveDialog->selectFile(QFile::decodeName(FDocument.SaveName().c_str()));
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) {
      return QtFuture::makeReadyFuture();
    }
    const std::string path = PathBytes(SaveDialog->selectedFiles().constFirst());
    return FWorker
        ->Run(SaveCommandName, SaveSteps,
              [this, path](TProgress& progress) { return SaveDocument(FDocument, path, &progress); })
        .then(this, [this, path](const TIoStatus& status) {
          if (status.WasCancelled()) return StatusBar->ShowNote(QString::fromUtf8(StatusCancelled));
          if (!status.Ok()) return ShowError(SaveFailed, path, status.Reason(), status.Detail());
          StatusBar->ShowSaved(path);
          if (ViewerCheck->isChecked()) FViewerStart(path);
        });
  });
}

// The header row is the file's, the sort order the one last used, and each
// row starts its column at the column's guessed kind.
void TFormMain::PresetSortKeys() {
  QStringList titles;
  for (int column = 0; column < FModel->columnCount(); ++column) titles << FModel->ColumnTitle(column);
  FFormSetSortKey->Preset(FDocument.HasHeaderRow(), titles, FGuessedKinds, SavedCollation(), SavedIgnoreCase());
}

TCollator TFormMain::CollatorFor(const QString& collation, bool ignoreCase) {
  const std::string wanted = collation.isEmpty() ? CollationLocaleName() : collation.toStdString();
  const TCollationName name = wanted.empty() ? TCollationName{} : ResolveCollationName(wanted);
  // None: the locale's own order, as lorvane-sort takes it.
  std::optional<std::string> icuLocale;
  if (name.Ok()) {
    CollationBar->hide();
    if (!collation.isEmpty()) icuLocale = name.IcuLocale;
  } else {
    // ICU would quietly take its neutral order: it is taken here too, but said.
    icuLocale = std::string();
    CollationBar->ShowNotice(QString::fromUtf8(UnknownCollation).arg(QString::fromStdString(wanted)));
  }
  return SortCollator(icuLocale, TCodePage(FDocument.Encoding().TextCodePage), ignoreCase);
}

TFormMain::THeaderUndo TFormMain::ApplyHeaderRow(bool headerRow) {
  THeaderUndo undo{FDocument.HasHeaderRow(), 0};
  FDocument.SetHeaderRow(headerRow);
  if (undo.HadHeaderRow != headerRow) FModel->HeaderRowChanged();
  if (!headerRow) return undo;
  ListView->WidenColumnsToTitles();
  TRowOrder& order = FDocument.RowOrder();
  const auto found = std::find(order.begin(), order.end(), &FDocument.Rows()[0]);
  undo.MovedFrom = static_cast<std::size_t>(found - order.begin());
  if (undo.MovedFrom != 0) FModel->ReorderRows([&order, found] { std::rotate(order.begin(), found, found + 1); });
  return undo;
}

void TFormMain::UndoHeaderRow(const THeaderUndo& undo) {
  if (undo.MovedFrom != 0) {
    TRowOrder& order = FDocument.RowOrder();
    const auto from = order.begin() + static_cast<std::ptrdiff_t>(undo.MovedFrom);
    FModel->ReorderRows([&order, from] { std::rotate(order.begin(), order.begin() + 1, from + 1); });
  }
  if (undo.HadHeaderRow != FDocument.HasHeaderRow()) {
    FDocument.SetHeaderRow(undo.HadHeaderRow);
    FModel->HeaderRowChanged();
  }
}

void TFormMain::OpenFindBar() {
  const bool wasOpen = FindBar->isVisible();
  FindBar->Open();
  if (!wasOpen) FindAgain();
}

void TFormMain::FindTyped() {
  FFindGoes = TFindGoes::Nowhere;
  FindAgain();
  if (FFinder->Searching()) FFindGoes = TFindGoes::FromCurrent;
}

void TFormMain::FindAgain() {
  if (!FindBar->isVisible() || FWorker->Running()) return;
  FFinder->Find(FindBar->Text(), FModel->rowCount());
  if (FFinder->Searching()) FindBar->ShowSearching();
}

// A search started by typing goes to the first cell found from the current
// one on, as a browser's find does; a search after a sort only counts.
void TFormMain::ShowFound() {
  const TFindGoes goes = std::exchange(FFindGoes, TFindGoes::Nowhere);
  const std::vector<TCell>& cells = FFinder->Cells();
  const QModelIndex current = ListView->currentIndex();
  const TCell from = current.isValid() ? TCell{current.row(), current.column()} : TCell{0, -1};
  if (goes == TFindGoes::FromCurrent) return GoToCell(FFinder->Next({from.Row, from.Column - 1}, false));
  if (goes != TFindGoes::Nowhere) return GoToFound(goes == TFindGoes::Previous);
  const auto found = std::lower_bound(cells.begin(), cells.end(), from);
  const bool onCell = found != cells.end() && *found == from;
  FindBar->ShowCount(onCell ? static_cast<int>(found - cells.begin()) : -1, static_cast<int>(cells.size()));
}

void TFormMain::GoToFound(bool backwards) {
  if (!FindBar->isVisible() || FindBar->Text().isEmpty()) return OpenFindBar();
  if (FFindDelay.isActive() || FFinder->Searching()) {
    FFindDelay.stop();
    if (!FFinder->Searching()) FindAgain();
    FFindGoes = backwards ? TFindGoes::Previous : TFindGoes::Next;
    return;
  }
  const QModelIndex current = ListView->currentIndex();
  const TCell from = current.isValid() ? TCell{current.row(), current.column()} : TCell{backwards ? INT_MAX : -1, 0};
  GoToCell(FFinder->Next(from, backwards));
}

void TFormMain::GoToCell(int index) {
  const auto count = static_cast<int>(FFinder->Cells().size());
  FindBar->ShowCount(index, count);
  if (index < 0) return;
  const TCell cell = FFinder->Cells()[static_cast<std::size_t>(index)];
  const QModelIndex target = FModel->index(cell.Row, cell.Column);
  // Judged before the cell becomes current, which scrolls it just into view.
  const bool inView = ListView->viewport()->rect().contains(ListView->visualRect(target));
  // The cell alone is selected, so that two found in one row look apart.
  ListView->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  // A cell out of view comes to the middle, with rows around it to read.
  ListView->scrollTo(target, inView ? QAbstractItemView::EnsureVisible : QAbstractItemView::PositionAtCenter);
}

void TFormMain::ShowLastOpenFolder() {
  const QString folder = LastOpenFolder();
  if (!folder.isEmpty() && QDir(folder).exists()) OpenDialog->setDirectory(folder);
}

void TFormMain::RememberOpenFolder(const std::string& path) {
  SaveLastOpenFolder(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
}

}  // namespace lorvane::ui
