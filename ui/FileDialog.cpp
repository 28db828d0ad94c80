#include "ui/FileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTreeView>

#include "ui/DialogWindow.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

// Columns of the dialog's detail view.
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;

// Just under a gibibyte: a size shown with four digits, two decimals and a
// unit, as wide as the size column's texts get.
constexpr qint64 WidestSize = 1024LL * 1024 * 1024 - 1;

// The patterns of a filter such as "制表符分隔(*.tsv *.tab)".
QStringList FilterPatterns(const QString& filter) {
  const qsizetype open = filter.lastIndexOf(u'(');
  const qsizetype close = filter.lastIndexOf(u')');
  if (open < 0 || close < open) return {};
  return filter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
}

}  // namespace

TFileDialog::TFileDialog(QWidget* owner, const char* title, AcceptMode mode)
    : QFileDialog(owner, QString::fromUtf8(title)), FSuffix(QString::fromUtf8(TextFileSuffix)) {
  setOption(QFileDialog::DontUseNativeDialog);
  MakeDialogWindow(this);
  setAcceptMode(mode);
  setFileMode(mode == AcceptOpen ? ExistingFile : AnyFile);
  setNameFilters({QString::fromUtf8(TextFileFilter), QString::fromUtf8(CsvFileFilter), QString::fromUtf8(TabFileFilter),
                  QString::fromUtf8(AllFilesFilter)});
  setDefaultSuffix(FSuffix);
  MakeRoomForColumns();
}

QLineEdit* TFileDialog::NameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

void TFileDialog::ClearFileName() {
  if (QLineEdit* box = NameBox()) box->clear();
  if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"))) list->clearSelection();
}

void TFileDialog::SelectFilterFor(const QString& name) {
  const QString suffix = QFileInfo(name).suffix().toLower();
  const QString pattern = QStringLiteral("*.") + suffix;
  for (const QString& filter : nameFilters()) {
    if (suffix.isEmpty() || !FilterPatterns(filter).contains(pattern)) continue;
    selectNameFilter(filter);
    FSuffix = suffix;
    setDefaultSuffix(FSuffix);
    return;
  }
  selectNameFilter(nameFilters().constLast());
  FSuffix = QString::fromUtf8(TextFileSuffix);
  setDefaultSuffix(FSuffix);
}

void TFileDialog::accept() {
  const QLineEdit* box = NameBox();
  const QString typed = box != nullptr ? box->text() : QString();
  const bool existsAsTyped = !typed.isEmpty() && QFileInfo::exists(directory().absoluteFilePath(typed));
  if (!existsAsTyped && typed.contains(QRegularExpression(QStringLiteral("[*?]")))) return ListMatching(typed);
  if (acceptMode() == AcceptOpen) setDefaultSuffix(existsAsTyped ? QString() : FSuffix);
  QFileDialog::accept();
}

// Shows the files matching `pattern` until another filter is chosen. The
// list's model is Qt's own child; without it the pattern becomes the filter.
void TFileDialog::ListMatching(const QString& pattern) {
  if (auto* model = findChild<QFileSystemModel*>()) {
    model->setNameFilters({pattern});
  } else {
    setNameFilter(pattern);
  }
  if (QLineEdit* box = NameBox()) box->clear();
}

void TFileDialog::done(int result) {
  const QLineEdit* box = NameBox();
  if (QCompleter* completer = box != nullptr ? box->completer() : nullptr) completer->popup()->hide();
  QFileDialog::done(result);
}

// Qt sizes the size and type columns for short English texts; the dialog
// lists text files and folders, so it makes room for their sizes and for
// the type name of a text file in the user's language.
void TFileDialog::MakeRoomForColumns() {
  auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  const QFontMetrics metrics(view->font());
  const int padding = 4 * metrics.horizontalAdvance(QLatin1Char(' '));
  const QString widestSize = QLocale::system().formattedDataSize(WidestSize);
  const QString textType = QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment();
  QHeaderView* header = view->header();
  int added = 0;
  for (const auto& [column, text] : {std::pair{SizeColumn, widestSize}, std::pair{TypeColumn, textType}}) {
    const int width = metrics.horizontalAdvance(text) + padding;
    if (width <= header->sectionSize(column)) continue;
    added += width - header->sectionSize(column);
    header->resizeSection(column, width);
  }
  // The dialog grows by as much, so the columns after them keep their room.
  resize(sizeHint().width() + added, sizeHint().height());
}

}  // namespace lorvane::ui
