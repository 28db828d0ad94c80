#include "ui/Main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <new>

#include "output/Notepad.h"
#include "output/ResultWriter.h"
#include "output/SaveName.h"
#include "sort/RowSort.h"
#include "ui/CommandWorker.h"
#include "ui/DocumentModel.h"
#include "ui/ListView.h"
#include "ui/ModalDialog.h"
#include "ui/ModalResult.h"
#include "ui/SetSortKey.h"
#include "ui/SetSplit.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr int LayoutLeft = 203;
constexpr int LayoutTop = 115;
constexpr int LayoutWidth = 783;
constexpr int LayoutHeight = 540;
constexpr int PanelTopHeight = 51;
constexpr int KeyRowTop = 8;

constexpr int ButtonTop = 13;

QFileDialog* MakeFileDialog(QWidget* owner, const char* title, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(owner, QString::fromUtf8(title));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setNameFilter(QString::fromUtf8(TextFileFilter));
  dialog->setDefaultSuffix(QString::fromUtf8(TextFileSuffix));
  return dialog;
}

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent), FCodePage(TCodePage::FromEnvironment()), FCollator(TCollator::FromEnvironment()) {
  setWindowTitle(QString::fromUtf8(MainCaption));
  setGeometry(LayoutLeft, LayoutTop, LayoutWidth, LayoutHeight);

  PanelTop = new QWidget(this);
  PanelTop->setFixedHeight(PanelTopHeight);
  BtnSpit = MakeButton(PanelTop, SplitButtonCaption, 42, ButtonTop);
  BtnOpen = MakeButton(PanelTop, OpenButtonCaption, 138, ButtonTop);
  BtnSort = MakeButton(PanelTop, SortButtonCaption, 234, ButtonTop);
  BtnSave = MakeButton(PanelTop, SaveButtonCaption, 330, ButtonTop);
  ListView = new TListView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PanelTop);
  layout->addWidget(ListView);

  OpenDialog = MakeFileDialog(this, OpenDialogTitle, QFileDialog::AcceptOpen);
  SaveDialog = MakeFileDialog(this, SaveDialogTitle, QFileDialog::AcceptSave);

  connect(BtnSpit, &QPushButton::clicked, this, [this] { BtnSpitClick(BtnSpit); });
  connect(BtnOpen, &QPushButton::clicked, this, [this] { BtnOpenClick(BtnOpen); });
  connect(BtnSort, &QPushButton::clicked, this, [this] { BtnSortClick(BtnSort); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(BtnSave); });

  // What the window does at creation: defaults, an empty document, and the
  // sort-key dialog that lives as long as the window.
  FModel = new TDocumentModel(FDocument, FCodePage, this);
  FWorker = new TCommandWorker(this);
  ListView->setModel(FModel);
  ClearDocument();
  FFormSetSortKey = new TFormSetSortKey(this);
  FViewerStart = OpenInNotepad;
}

TFormMain::~TFormMain() {
  ClearDocument();
  delete FFormSetSortKey;
}

void TFormMain::SetProgressListener(TProgress::TListener listener) { FWorker->SetListener(std::move(listener)); }

void TFormMain::closeEvent(QCloseEvent* event) {
  if (!FWorker->Running()) return QWidget::closeEvent(event);
  FWorker->Cancel();
  FCloseWhenIdle = true;
  event->ignore();
}

void TFormMain::EnableButtons() {
  for (QPushButton* button : {BtnSpit, BtnOpen, BtnSort, BtnSave}) button->setEnabled(true);
}

void TFormMain::DisableButtons(QObject* sender) {
  for (QPushButton* button : {BtnSpit, BtnOpen, BtnSort, BtnSave}) button->setEnabled(false);
  if (auto* widget = qobject_cast<QWidget*>(sender)) widget->setEnabled(false);
}

void TFormMain::RunCommand(QObject* sender, const std::function<void()>& body) {
  DisableButtons(sender);
  try {
    body();
  } catch (const std::bad_alloc&) {
    ClearDocument();
    QMessageBox::critical(this, QString::fromUtf8(ApplicationTitle), QString::fromUtf8(NotEnoughMemory));
  }
  EnableButtons();
  if (FCloseWhenIdle) {
    FCloseWhenIdle = false;
    close();
  }
}

void TFormMain::ShowError(const char* format, const std::string& path, const std::string& reason) {
  QMessageBox::critical(this, QString::fromUtf8(ApplicationTitle),
                        QString::fromUtf8(format).arg(QFile::decodeName(path.c_str()),
                                                      QString::fromLocal8Bit(reason.c_str())));
}

void TFormMain::ClearDocument() {
  FModel->Clear();
  for (std::size_t j = 0; j < FKeyPanels.size(); ++j) {
    delete FKeyCombos[j];
    delete FAscButtons[j];
    delete FDescButtons[j];
    delete FKeyPanels[j];
  }
  FKeyPanels.clear();
  FKeyCombos.clear();
  FAscButtons.clear();
  FDescButtons.clear();
  FDocument.ClearDocument();
}

void TFormMain::LoadDocument() {
  if (FDocument.FileName().empty()) return;
  ClearDocument();
  // The list shows nothing while the document is being filled.
  TLoadResult result;
  FWorker->Run(OpenCommandName, [this, &result](TProgress& progress) {
    result = FDocument.LoadDocument(nullptr, &progress);
  });
  if (result.Status == TLoadStatus::Failed) return ShowError(OpenFailed, FDocument.FileName(), result.Reason);
  if (result.Status != TLoadStatus::Loaded) return;
  FModel->ShowDocument();
  ListView->SetColumnWidthsFromLengths(result.ColWidths);
  BuildKeyRows();
}

void TFormMain::BuildKeyRows() {
  const auto rows = static_cast<int>(FDocument.ColCount());
  QWidget* parent = FFormSetSortKey->ScrollContent();
  for (int j = 0; j < rows; ++j) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(0, KeyRowPitch * j + KeyRowTop, KeyRowWidth, 20);
    auto* combo = new QComboBox(panel);
    combo->addItem(QString::fromUtf8(KeyCancel));
    for (int k = 1; k <= rows; ++k) combo->addItem(QString::fromUtf8(KeyColumnPrefix) + QString::number(k));
    combo->setGeometry(14, 0, 95, combo->sizeHint().height());
    combo->setCurrentIndex(-1);
    connect(combo, &QComboBox::activated, this, [this, combo] { KeyComboSelect(combo); });
    auto* ascending = new QRadioButton(QString::fromUtf8(KeyAscending), panel);
    ascending->setGeometry(120, 2, 48, ascending->sizeHint().height());
    ascending->setChecked(true);
    auto* descending = new QRadioButton(QString::fromUtf8(KeyDescending), panel);
    descending->setGeometry(165, 2, 48, descending->sizeHint().height());
    panel->show();
    FKeyPanels.push_back(panel);
    FKeyCombos.push_back(combo);
    FAscButtons.push_back(ascending);
    FDescButtons.push_back(descending);
  }
  if (rows > 0) FKeyCombos[0]->setCurrentIndex(1);
  FFormSetSortKey->FitKeyRows(rows);
}

void TFormMain::KeyComboSelect(QObject* sender) {
  auto* combo = static_cast<QComboBox*>(sender);
  if (combo->currentIndex() == 0) combo->setCurrentIndex(-1);
}

void TFormMain::BtnSpitClick(QObject* sender) {
  RunCommand(sender, [this] {
    TFormSetSplit dialog(this, FCodePage);
    dialog.SplitChar = FDocument.SplitChar();
    const int result = dialog.exec();
    const char splitChar = dialog.SplitChar;
    if (result == ModalOk && splitChar != FDocument.SplitChar()) {
      FDocument.SetSplitChar(splitChar);
      LoadDocument();
    }
  });
}

void TFormMain::BtnOpenClick(QObject* sender) {
  RunCommand(sender, [this] {
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return;
    FModel->Clear();
    FDocument.SetFileName(PathBytes(OpenDialog->selectedFiles().constFirst()));
    OpenDialog->selectFile(QString());
    FDocument.SetSaveName(MakeSaveName(FDocument.FileName()));
    LoadDocument();
  });
}

void TFormMain::BtnSortClick(QObject* sender) {
  if (FDocument.RowCount() == 0) return;
  RunCommand(sender, [this] {
    for (std::size_t j = 0; j < FKeyCombos.size(); ++j) {
      FKeyCombos[j]->setCurrentIndex(-1);
      FAscButtons[j]->setChecked(true);
      FDescButtons[j]->setChecked(false);
    }
    FKeyCombos[0]->setCurrentIndex(1);
    FFormSetSortKey->KeyCount = static_cast<int>(FDocument.ColCount());
    FFormSetSortKey->KeyCombos = &FKeyCombos;
    if (FFormSetSortKey->exec() != ModalOk) return;

    TKeyList keys(FKeyCombos.size());
    for (std::size_t j = 0; j < FKeyCombos.size(); ++j) {
      const int chosen = FKeyCombos[j]->currentIndex();
      if (chosen >= 1) keys[j] = TSortKey{chosen - 1, FAscButtons[j]->isChecked()};
    }
    // The sort only reads the document, so the list goes on showing the
    // old order until the new one is put in place here.
    std::optional<TRowOrder> sorted;
    FWorker->Run(SortCommandName, [this, &keys, &sorted](TProgress& progress) {
      sorted = SortedRowOrder(FDocument, keys, FCollator, nullptr, &progress);
    });
    if (!sorted) return;
    FDocument.RowOrder() = std::move(*sorted);
    FModel->RowsReordered();
  });
}

void TFormMain::BtnSaveClick(QObject* sender) {
  if (FDocument.RowCount() == 0) return;
  RunCommand(sender, [this] {
    SaveDialog->selectFile(QFile::decodeName(FDocument.SaveName().c_str()));
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
    const std::string path = PathBytes(SaveDialog->selectedFiles().constFirst());
    TIoStatus status;
    FWorker->Run(SaveCommandName, [this, &path, &status](TProgress& progress) {
      status = SaveDocument(FDocument, path, &progress);
    });
    if (status.WasCancelled()) return;
    if (!status.Ok()) return ShowError(SaveFailed, path, status.Reason());
    FViewerStart(path);
  });
}

}  // namespace lorvane::ui
