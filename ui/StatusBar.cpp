#include "ui/StatusBar.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "encoding/CodePage.h"
#include "ui/CountText.h"
#include "ui/SeparatorNames.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

QString PathText(const std::string& path) { return QFile::decodeName(path.c_str()); }

QString LineBreakName(const std::string& lineBreak) {
  return QString::fromUtf8(lineBreak == "\r\n" ? StatusCrLf : StatusLf);
}

// A file name longer than this is cut in its middle, so that what the bar
// says beside it stays in view.
constexpr int WidestFileName = 320;

}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar"));
  setSizeGripEnabled(false);
  // In the order they read: what is loaded, then what became of it.
  LabelFile = AddLabel("LabelFile", false);
  LabelRows = AddLabel("LabelRows", false);
  LabelColumns = AddLabel("LabelColumns", false);
  LabelSeparator = AddLabel("LabelSeparator", false);
  LabelEncoding = AddLabel("LabelEncoding", false);
  LabelLineBreak = AddLabel("LabelLineBreak", false);
  LabelQuotes = AddLabel("LabelQuotes", false);
  LabelSaved = AddLabel("LabelSaved", true);
  LabelDropped = AddLabel("LabelDropped", false);
  LabelNote = AddLabel("LabelNote", false);
  // As tall with nothing loaded as with a file described, so that a load
  // never changes the list's size (which would share out its column widths).
  LabelFile->setText(QStringLiteral("Xg文"));
  setFixedHeight(sizeHint().height());
  ShowDocument(TTableDocument());
}

// Long paths may be cut off at the window's edge rather than widen it; the
// whole path is in the label's tool tip.
QLabel* TStatusBar::AddLabel(const char* name, bool stretches) {
  auto* label = new QLabel(this);
  label->setObjectName(QString::fromLatin1(name));
  if (stretches) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  addWidget(label, stretches ? 1 : 0);
  return label;
}

void TStatusBar::ShowDocument(const TTableDocument& document) {
  for (QLabel* label : {LabelFile, LabelRows, LabelColumns, LabelSeparator, LabelEncoding, LabelLineBreak, LabelQuotes,
                        LabelSaved, LabelDropped, LabelNote}) {
    label->clear();
    label->setToolTip({});
    label->setVisible(false);
  }
  if (document.RowCount() == 0) return;
  const TDocumentEncoding& encoding = document.Encoding();
  const QString mark = encoding.Save.Mark.empty() ? QString() : QString::fromUtf8(StatusWithMark);
  const QString name = QFileInfo(PathText(document.FileName())).fileName();
  LabelFile->setText(
      QString::fromUtf8(StatusFile).arg(fontMetrics().elidedText(name, Qt::ElideMiddle, WidestFileName)));
  LabelFile->setToolTip(PathText(document.FileName()));
  LabelRows->setText(QString::fromUtf8(StatusRows).arg(CountText(document.RowCount())));
  LabelColumns->setText(QString::fromUtf8(StatusColumns).arg(CountText(document.ColCount())));
  LabelSeparator->setText(
      QString::fromUtf8(StatusSeparator)
          .arg(SeparatorInStatus(document.SplitChar(), TCodePage(document.Encoding().TextCodePage))));
  LabelEncoding->setText(QString::fromUtf8(StatusEncoding).arg(QString::fromStdString(encoding.Name), mark));
  LabelLineBreak->setText(QString::fromUtf8(StatusLineBreak).arg(LineBreakName(document.LineBreak())));
  LabelQuotes->setText(QString::fromUtf8(document.QuotesRead() ? StatusQuotesRead : StatusQuotesNotRead));
  for (QLabel* label :
       {LabelFile, LabelRows, LabelColumns, LabelSeparator, LabelEncoding, LabelLineBreak, LabelQuotes}) {
    label->setVisible(true);
  }
}

void TStatusBar::ShowRowsDropped(std::int64_t rows) {
  LabelDropped->setText(rows == 0 ? QString() : QString::fromUtf8(StatusRowsDropped).arg(CountText(rows)));
  LabelDropped->setVisible(rows != 0);
}

void TStatusBar::ShowNote(const QString& text) {
  LabelNote->setText(text);
  LabelNote->setVisible(!text.isEmpty());
}

void TStatusBar::ShowSaved(const std::string& path) {
  LabelSaved->setText(QString::fromUtf8(StatusSaved).arg(PathText(path)));
  LabelSaved->setToolTip(PathText(path));
  LabelSaved->setVisible(true);
}

void TStatusBar::ShowViewerFailed(const QString& path) {
  LabelSaved->setText(QString::fromUtf8(StatusViewerFailed).arg(path));
  LabelSaved->setToolTip(path);
  LabelSaved->setVisible(true);
}

}  // namespace lorvane::ui
