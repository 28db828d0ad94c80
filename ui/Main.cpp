#include "ui/Main.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <new>
#include <vector>

#include "collation/CollationName.h"
#include "encoding/CodePage.h"
#include "output/Notepad.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "sort/SortKey.h"
#include "ui/CommandWorker.h"
#include "ui/DocumentModel.h"
#include "ui/ErrorBox.h"
#include "ui/FailureText.h"
#include "ui/FileDialog.h"
#include "ui/ListView.h"
#include "ui/ModalDialog.h"
#include "ui/ModalResult.h"
#include "ui/SetSortKey.h"
#include "ui/SetSplit.h"
#include "ui/Settings.h"
#include "ui/StatusBar.h"
#include "ui/Strings.h"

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
} Layout{};

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The local file a drop carries first, or nothing when it carries none.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl& url = data->urls().constFirst();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

// How the bar names a separator it offers.
QString SeparatorName(char separator) {
  switch (separator) {
    case ',': return QString::fromUtf8(SeparatorComma);
    case '\t': return QString::fromUtf8(SeparatorTab);
    case ';': return QString::fromUtf8(SeparatorSemicolon);
    default: return QString::fromUtf8(SeparatorVerticalBar);
  }
}

// Why a file whose quoted fields must be read was refused.
QString QuoteFaultText(const TQuoteFault& fault) {
  const char* format = fault.Kind == TQuoteFault::TKind::Unclosed ? QuoteUnclosed : QuoteTextAfter;
  return QString::fromUtf8(format).arg(fault.Line).arg(fault.Offset);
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
  ListView = new TListView(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  SeparatorBar = new TNoticeBar(this);
  SeparatorBar->setObjectName(QStringLiteral("SeparatorBar"));
  QuoteBar = new TNoticeBar(this);
  QuoteBar->setObjectName(QStringLiteral("QuoteBar"));
  LostTextBar = new TNoticeBar(this);
  LostTextBar->setObjectName(QStringLiteral("LostTextBar"));
  layout->addWidget(PanelTop);
  layout->addWidget(SeparatorBar);
  layout->addWidget(QuoteBar);
  layout->addWidget(LostTextBar);
  layout->addWidget(ListView);
  StatusBar = new TStatusBar(this);
  layout->addWidget(StatusBar);

  OpenDialog = new TFileDialog(this, OpenDialogTitle, QFileDialog::AcceptOpen);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  SaveDialog = new TFileDialog(this, SaveDialogTitle, QFileDialog::AcceptSave);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));

  connect(BtnSpit, &QPushButton::clicked, this, [this] { BtnSpitClick(BtnSpit); });
  connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(BtnOpen); });
  connect(BtnSort, &QPushButton::clicked, this, [this] { BtnSortClick(BtnSort); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(BtnSave); });
  connect(SeparatorBar, &TNoticeBar::ActionClicked, this, [this] {
    RunCommand(BtnSpit, [this] {
      FDocument.SetSplitChar(FSuggestedSeparator);
      return LoadDocument();
    });
  });

  // What the window does at creation: defaults, an empty document, and the
  // sort-key dialog that lives as long as the window.
  FModel = new TDocumentModel(FDocument, this);
  FWorker = new TCommandWorker(this);
  ListView->setModel(FModel);
  FFormSetSortKey = new TFormSetSortKey(this);
  ClearDocument();
  FViewerStart = OpenInNotepad;
}

TFormMain::~TFormMain() {
  // The work reads the document: it stops before the document goes.
  FWorker->Stop();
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

// The bar's action reloads the file, so it is off with the buttons.
void TFormMain::SetCommandsEnabled(bool enabled) {
  for (QWidget* control : std::initializer_list<QWidget*>{BtnSpit, BtnOpen, BtnSort, BtnSave, SeparatorBar}) {
    control->setEnabled(enabled);
  }
}

void TFormMain::RunCommand(QObject* sender, const std::function<QFuture<void>()>& command) {
  DisableButtons(sender);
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
      .then(this, [this] {
        EnableButtons();
        emit CommandEnded();
      });
}

void TFormMain::ShowError(const char* format, const std::string& path, const std::string& reason,
                          const TFailureDetail& detail) {
  ShowErrorBox(this, QString::fromUtf8(format).arg(QFile::decodeName(path.c_str()), FailureText(reason, detail)));
}

void TFormMain::ClearDocument() {
  FModel->Clear();
  FFormSetSortKey->SetColumnCount(0);
  FDocument.ClearDocument();
  StatusBar->ShowDocument(FDocument);
}

QFuture<void> TFormMain::LoadDocument() {
  if (FDocument.FileName().empty()) return QtFuture::makeReadyFuture();
  ClearDocument();
  SeparatorBar->hide();
  QuoteBar->hide();
  LostTextBar->hide();
  // A header row belongs to the file it was set for.
  FDocument.SetHeaderRow(false);
  // The list shows nothing while the document is being filled.
  return FWorker->Run(OpenCommandName, [this](TProgress& progress) { return FDocument.LoadDocument(&progress); })
      .then(this, [this](const TLoadResult& result) { ShowLoadResult(result); });
}

void TFormMain::ShowLoadResult(const TLoadResult& result) {
  if (result.Status == TLoadStatus::Failed && result.QuoteFault.Found()) {
    return ShowErrorBox(this,
                        QString::fromUtf8(OpenFailed)
                            .arg(QFile::decodeName(FDocument.FileName().c_str()), QuoteFaultText(result.QuoteFault)));
  }
  if (result.Status == TLoadStatus::Failed)
    return ShowError(OpenFailed, FDocument.FileName(), result.Reason, result.Detail);
  if (result.Status != TLoadStatus::Loaded) return;
  ShowLoadNotices(result);
  FModel->ShowDocument();
  ListView->SetColumnWidthsFromLengths(result.ColWidths);
  FFormSetSortKey->SetColumnCount(FModel->columnCount());
  StatusBar->ShowDocument(FDocument);
}

void TFormMain::ShowLoadNotices(const TLoadResult& result) {
  if (result.QuoteFault.Found()) {
    QuoteBar->ShowNotice(QString::fromUtf8(QuotesNotRead).arg(result.QuoteFault.Line).arg(result.QuoteFault.Offset));
  }
  if (result.RowsLosingText != 0) {
    LostTextBar->ShowNotice(QString::fromUtf8(TextLostAfterCrOrNul).arg(result.RowsLosingText));
  }
  if (result.SuggestedSeparator) {
    FSuggestedSeparator = *result.SuggestedSeparator;
    const QString name = SeparatorName(FSuggestedSeparator);
    SeparatorBar->ShowNotice(QString::fromUtf8(SeparatorSuggested).arg(name),
                             QString::fromUtf8(UseSeparator).arg(name.trimmed()));
  }
}

void TFormMain::BtnSpitClick(QObject* sender) {
  RunCommand(sender, [this]() -> QFuture<void> {
    TFormSetSplit dialog(this, TCodePage(FDocument.Encoding().TextCodePage));
    dialog.SplitChar = FDocument.SplitChar();
    dialog.QuoteMode = FDocument.QuoteMode();
    const int result = dialog.exec();
    const char splitChar = dialog.SplitChar;
    if (result == ModalOk && (splitChar != FDocument.SplitChar() || dialog.QuoteMode != FDocument.QuoteMode())) {
      FDocument.SetSplitChar(splitChar);
      FDocument.SetQuoteMode(dialog.QuoteMode);
      return LoadDocument();
    }
    return QtFuture::makeReadyFuture();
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
  FModel->Clear();
  FDocument.SetFileName(path);
  FDocument.SetSaveName(MakeSaveName(FDocument.FileName()));
  return LoadDocument();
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
  if (FDocument.RowCount() == 0) return;
  RunCommand(sender, [this]() -> QFuture<void> {
    PresetSortKeys();
    if (FFormSetSortKey->exec() != ModalOk) return QtFuture::makeReadyFuture();

    const std::vector<TSortKey> keys = FilledKeys(FFormSetSortKey->Keys());
    const bool unique = FFormSetSortKey->Unique();
    const TCollator collator = ChosenCollator();
    SaveCollation(FFormSetSortKey->Collation());
    SaveIgnoreCase(FFormSetSortKey->IgnoreCase());
    const THeaderUndo undo = ApplyHeaderRow(FFormSetSortKey->HeaderRow());
    // The sort only reads the document, so the list goes on showing the
    // old order until the new one is put in place here.
    return FWorker
        ->Run(SortCommandName,
              [this, keys, collator, unique](TProgress& progress) {
                return SortedRowOrder(FDocument, keys, collator, &progress, unique);
              })
        .then(this, [this, undo](std::optional<TRowOrder> sorted) {
          if (!sorted) return UndoHeaderRow(undo);
          const auto dropped = FDocument.RowCount() - static_cast<std::int64_t>(sorted->size());
          StatusBar->ShowRowsDropped(dropped);
          if (dropped == 0) {
            FModel->ReorderRows([this, &sorted] { FDocument.RowOrder() = std::move(*sorted); });
            return;
          }
          // Fewer rows: the list counts them again.
          FDocument.RowOrder() = std::move(*sorted);
          FModel->ShowDocument();
          StatusBar->ShowDocument(FDocument);
          StatusBar->ShowRowsDropped(dropped);
        });
  });
}

void TFormMain::BtnSaveClick(QObject* sender) {
  if (FDocument.RowCount() == 0) return;
  RunCommand(sender, [this] {
    SaveDialog->selectFile(QFile::decodeName(FDocument.SaveName().c_str()));
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) {
      return QtFuture::makeReadyFuture();
    }
    const std::string path = PathBytes(SaveDialog->selectedFiles().constFirst());
    return FWorker
        ->Run(SaveCommandName, [this, path](TProgress& progress) { return SaveDocument(FDocument, path, &progress); })
        .then(this, [this, path](const TIoStatus& status) {
          if (status.WasCancelled()) return;
          if (!status.Ok()) return ShowError(SaveFailed, path, status.Reason(), status.Detail());
          StatusBar->ShowSaved(path);
          FViewerStart(path);
        });
  });
}

// The header row is the file's, the sort order the one last used.
void TFormMain::PresetSortKeys() {
  QStringList titles;
  for (int column = 0; column < FModel->columnCount(); ++column) titles << FModel->ColumnTitle(column);
  FFormSetSortKey->Preset(FDocument.HasHeaderRow(), titles, SavedCollation(), SavedIgnoreCase());
}

// The same collator lorvane-sort makes for --collation with the chosen
// order's name, or for the locale when the locale's order is chosen.
TCollator TFormMain::ChosenCollator() const {
  const TCodePage codePage(FDocument.Encoding().TextCodePage);
  const QString collation = FFormSetSortKey->Collation();
  const TCollationName name = ResolveCollationName(collation.toStdString());
  const TCollator chosen =
      !collation.isEmpty() && name.Ok() ? TCollator(name.IcuLocale, codePage) : TCollator::FromEnvironment(codePage);
  return FFormSetSortKey->IgnoreCase() ? chosen.WithoutCaseOrWidth() : chosen;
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

void TFormMain::ShowLastOpenFolder() {
  const QString folder = LastOpenFolder();
  if (!folder.isEmpty() && QDir(folder).exists()) OpenDialog->setDirectory(folder);
}

void TFormMain::RememberOpenFolder(const std::string& path) {
  SaveLastOpenFolder(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
}

}  // namespace lorvane::ui
