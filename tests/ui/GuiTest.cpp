// Drives the real main window and dialogs under the offscreen platform.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "CliRun.h"
#include "TestFiles.h"
#include "collation/Collator.h"
#include "output/SaveName.h"
#include "sort/KeyKinds.h"
#include "support/FileDialogInput.h"
#include "support/KeyRowControls.h"
#include "support/WhenModal.h"
#include "ui/Application.h"
#include "ui/DocumentModel.h"
#include "ui/FileDialog.h"
#include "ui/FindBar.h"
#include "ui/ListView.h"
#include "ui/Main.h"
#include "ui/ProgressWindow.h"
#include "ui/SetSortKey.h"
#include "ui/SetSplit.h"
#include "ui/Settings.h"
#include "ui/StatusBar.h"

namespace lorvane::ui {
namespace {

using test::AscButton;
using test::DescButton;
using test::KeyCombo;
using test::KindCombo;
using test::ListFolder;
using test::NameBox;
using test::ReadFile;
using test::RunCli;
using test::TRun;
using test::TTempDir;
using test::WhenModal;
using test::WriteFile;

void TypePath(QFileDialog* dialog, const std::string& path) { test::TypePath(dialog, QString::fromStdString(path)); }

// Answers the open dialog with `path`.
void ChooseFile(const std::string& path) {
  WhenModal<QFileDialog>([path](QFileDialog* dialog) {
    TypePath(dialog, path);
    static_cast<QDialog*>(dialog)->accept();
  });
}

// Closes the next message box, keeping its text.
void CatchMessage(QString& text) {
  WhenModal<QMessageBox>([&text](QMessageBox* box) {
    text = box->text();
    box->accept();
  });
}

// The bytes of address space the program has mapped, which RLIMIT_AS caps.
rlim_t AddressSpaceInUse() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').first().toULongLong() << 10;
  }
  return 0;
}

QString Cell(const TFormMain& window, int row, int column) {
  return window.ListView->model()->index(row, column).data().toString();
}

QStringList Column(const TFormMain& window, int column) {
  QStringList texts;
  for (int row = 0; row < window.ListView->model()->rowCount(); ++row) texts << Cell(window, row, column);
  return texts;
}

bool ButtonsEnabled(const TFormMain& window) {
  return window.BtnSpit->isEnabled() && window.BtnOpen->isEnabled() && window.BtnSort->isEnabled() &&
         window.BtnSave->isEnabled();
}

// Counts the paints of a widget.
class TPaintCounter final : public QObject {
  Q_OBJECT

 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// Holds the window's work at its progress reports until opened, so that the
// work is sure to be running whatever the test does meanwhile, and stops
// at the report it waits in once cancelled.
class TWorkGate {
 public:
  TProgress::TListener Listener() {
    return [this](const TProgressState&) {
      std::unique_lock lock(FMutex);
      FOpened.wait(lock, [this] { return FOpen; });
    };
  }

  void Open() {
    {
      const std::lock_guard lock(FMutex);
      FOpen = true;
    }
    FOpened.notify_all();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FOpened;
  bool FOpen = false;
};

// Notes whether a message box comes up while it lives, and closes any that
// does, so that nothing waits on it; unlike a handler for the next box, it
// takes no box shown after its test.
class TMessageWatch final : public QObject {
 public:
  TMessageWatch() { QApplication::instance()->installEventFilter(this); }
  ~TMessageWatch() override { QApplication::instance()->removeEventFilter(this); }

  bool Shown = false;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(object);
    if (box != nullptr && event->type() == QEvent::Show) {
      Shown = true;
      QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    }
    return false;
  }
};

// How long a command of these small files may take, up to its end.
constexpr int CommandTimeoutMs = 30000;

// Enough rows that each phase of a command reports several times.
std::string ManyRows() {
  std::string text;
  for (int row = 0; row < 100000; ++row) {
    text += "name" + std::to_string(row * 7919 % 1009) + ";city" + std::to_string(row % 37) + ";" +
            std::to_string(row) + "\n";
  }
  return text;
}

const std::string People = "张伟;北京;41\nAlice;上海;35\n李娜;北京;47\nbob;上海;24\nalice;广州;37\n";

class GuiTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TTempDir> FDir;
  std::unique_ptr<TWorkGate> FGate;
  std::unique_ptr<TFormMain> FWindow;
  std::vector<std::string> FViewed;

  std::string File(const std::string& name) const { return FDir->File(name); }

  // Starts a command with `start` and waits until it has ended: its work
  // goes on beside the window, and the command ends from the event loop.
  void UntilEnded(const std::function<void()>& start) {
    QSignalSpy ended(FWindow.get(), &TFormMain::CommandEnded);
    start();
    QVERIFY(!ended.isEmpty() || ended.wait(CommandTimeoutMs));
  }

  // The texts of the bars shown above the list, top to bottom.
  QStringList ShownNotices() const {
    QStringList texts;
    for (const TNoticeBar* bar :
         {FWindow->SeparatorBar, FWindow->QuoteBar, FWindow->LostTextBar, FWindow->CollationBar}) {
      if (bar->isVisibleTo(FWindow.get())) texts << bar->findChild<QLabel*>()->text();
    }
    return texts;
  }

  void Click(QPushButton* command) {
    UntilEnded([command] { command->click(); });
  }

  void Open(const std::string& path) {
    ChooseFile(path);
    Click(FWindow->BtnOpen);
  }

  // Runs the sort command, letting `choose` set up the dialog before OK.
  void Sort(const std::function<void(TFormSetSortKey*)>& choose) {
    WhenModal<TFormSetSortKey>([choose](TFormSetSortKey* dialog) {
      choose(dialog);
      dialog->BtnOK->click();
    });
    Click(FWindow->BtnSort);
  }

  // The commands that follow wait at their first progress report until the
  // gate opens, so that even a small file's work lasts long enough to show
  // its progress.
  void HoldWork() { FWindow->SetProgressListener(FGate->Listener()); }

  // Opens many rows quickly and sorts them by column 3 descending, so that
  // the order is neither the file's nor the one the next sort makes.
  void OpenManyRows() {
    WriteFile(File("many.txt"), ManyRows());
    Open(File("many.txt"));
    Sort([](TFormSetSortKey* dialog) {
      KeyCombo(dialog, 0)->setCurrentIndex(3);
      DescButton(dialog, 0)->click();
    });
  }

  // Sorts by column 2, then column 1 descending.
  void SortByTwoKeys() {
    Sort([](TFormSetSortKey* dialog) {
      KeyCombo(dialog, 0)->setCurrentIndex(2);
      KeyCombo(dialog, 1)->setCurrentIndex(1);
      DescButton(dialog, 1)->click();
    });
  }

  // Drags `urls`, or `text` when there are none, over the list and drops
  // them there, as a file manager would; true when the window took them.
  bool Drop(const QList<QUrl>& urls, const QString& text = {}) {
    QMimeData data;
    if (urls.isEmpty()) {
      data.setText(text);
    } else {
      data.setUrls(urls);
    }
    QWidget* target = FWindow->ListView->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  }

  // Opens `path` the way `how` names: "dialog" (the Open command), "start"
  // (a file named on the command line) or "drop".
  void OpenBy(const QString& how, const std::string& path) {
    if (how == "dialog") {
      Open(path);
    } else if (how == "start") {
      UntilEnded([this, &path] { FWindow->OpenFile(path); });
    } else {
      UntilEnded([this, &path] { QVERIFY(Drop({QUrl::fromLocalFile(QString::fromStdString(path))})); });
    }
  }

  // Opens a file of one row with `columns` columns.
  void OpenColumns(int columns) {
    WriteFile(File("cols.txt"), std::string(static_cast<std::size_t>(columns - 1), ';') + "\nx\n");
    Open(File("cols.txt"));
  }

  // The two ways a dialog of this program is left without OK: its cancel
  // button, or Escape (which does nothing) followed by the close button.
  static void EndingsOfADialog() {
    QTest::addColumn<bool>("escapeFirst");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape, then close") << true;
  }

  // Clicks `command`, lets `change` alter its dialog, then leaves the dialog
  // the way EndingsOfADialog's `escapeFirst` names; true unless Escape
  // closed it.
  template <typename TDialog>
  bool LeaveWithoutOK(QPushButton* command, bool escapeFirst, const std::function<void(TDialog*)>& change) {
    bool openAfterEscape = true;
    WhenModal<TDialog>([&openAfterEscape, escapeFirst, change](TDialog* dialog) {
      change(dialog);
      if (escapeFirst) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        openAfterEscape = dialog->isVisible();
        dialog->close();
      } else {
        dialog->BtnCancel->click();
      }
    });
    Click(command);
    return openAfterEscape;
  }

  // Sets row `row` of the dialog from a key as lorvane-sort's -k takes it:
  // COL[:desc][:text|:num|:natural], text where it names no kind.
  static void ChooseKey(TFormSetSortKey* dialog, int row, const QString& key) {
    const QStringList parts = key.split(':');
    KeyCombo(dialog, row)->setCurrentIndex(parts[0].toInt());
    if (parts.contains(DirectionWord(false))) DescButton(dialog, row)->click();
    const std::span<const TKeyKindRow> kinds = KeyKindRows();
    KindCombo(dialog, row)->setCurrentIndex(0);
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
      if (parts.contains(kinds[kind].Word)) KindCombo(dialog, row)->setCurrentIndex(static_cast<int>(kind));
    }
  }

  // Saves the list to `name` through the save dialog; its bytes.
  std::string SaveAs(const std::string& name) {
    WhenModal<QFileDialog>([path = File(name)](QFileDialog* dialog) {
      TypePath(dialog, path);
      static_cast<QDialog*>(dialog)->accept();
    });
    Click(FWindow->BtnSave);
    return ReadFile(File(name));
  }

  // Presses `keys` one after another, each on whatever has the focus then,
  // as a keyboard would. The names are QKeySequence's ("Down", "Tab").
  static void PressKeys(const QStringList& keys) {
    for (const QString& key : keys) {
      const QKeyCombination combination = QKeySequence(key)[0];
      QWidget* target = QApplication::focusWidget();
      QVERIFY2(target != nullptr, qPrintable(key));
      QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }
  }

  // How much taller than the layout's 20 pixels the font in use makes a row.
  static int Overhang(TFormSetSortKey* dialog) { return KeyCombo(dialog, 0)->parentWidget()->height() - 20; }

 private slots:
  void init() {
    QSettings(QStringLiteral("lorvane"), QStringLiteral("lorvane")).clear();
    FDir = std::make_unique<TTempDir>();
    FGate = std::make_unique<TWorkGate>();
    WriteFile(File("people.txt"), People);
    FWindow = std::make_unique<TFormMain>();
    FViewed.clear();
    FWindow->SetViewerStart([this](const std::string& path) { FViewed.push_back(path); });
    FWindow->resize(800, 600);
    FWindow->show();
  }

  void cleanup() {
    FGate->Open();
    FWindow.reset();
    FDir.reset();
  }

  void openShowsColumnsWidthsAndRows() {
    Open(File("people.txt"));

    QAbstractItemModel* model = FWindow->ListView->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("1"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("3"));
    QCOMPARE(Column(*FWindow, 0), QStringList({"张伟", "Alice", "李娜", "bob", "alice"}));
    QCOMPARE(Cell(*FWindow, 1, 1), QString("上海"));
    // One width per byte for every column (张伟 and 李娜 are 6 bytes, 41 is
    // 2), and the list's width left over shared among them.
    const int perByte = (FWindow->ListView->columnWidth(1) - FWindow->ListView->columnWidth(2)) / 4;
    QVERIFY2(perByte >= 6, qPrintable(QString::number(perByte)));
    const auto shares = [this, perByte] {
      const int spare = FWindow->ListView->viewport()->width() - (perByte * 14 + 3 * 14);
      return std::pair{spare / 3 + spare % 3, spare / 3};
    };
    QCOMPARE(FWindow->ListView->columnWidth(0), perByte * 6 + 14 + shares().first);
    QCOMPARE(FWindow->ListView->columnWidth(1), perByte * 6 + 14 + shares().second);
    QCOMPARE(FWindow->ListView->columnWidth(2), perByte * 2 + 14 + shares().second);
    QVERIFY(ButtonsEnabled(*FWindow));
    QCOMPARE(FWindow->Document().SaveName(), File("people_sort.txt"));

    FWindow->resize(900, 600);
    QApplication::processEvents();
    QCOMPARE(FWindow->ListView->columnWidth(2), perByte * 2 + 14 + shares().second);

    // A list narrower than the fields keeps every column as wide as its
    // longest field: a number is never cut.
    FWindow->resize(FWindow->minimumWidth(), 600);
    FWindow->ListView->setFixedWidth(60);
    QApplication::processEvents();
    QCOMPARE(FWindow->ListView->columnWidth(2), perByte * 2 + 14);
  }

  void everyWayOfOpeningAFileDoesTheSame_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"dialog", "start", "drop"}) QTest::newRow(how) << how;
  }

  void everyWayOfOpeningAFileDoesTheSame() {
    QFETCH(QString, how);
    WriteFile(File("other.txt"), "x;y\n");
    Open(File("other.txt"));
    const QString captionBefore = FWindow->BtnOpen->text();

    OpenBy(how, File("people.txt"));

    QCOMPARE(FWindow->ListView->model()->columnCount(), 3);
    QCOMPARE(Column(*FWindow, 0), QStringList({"张伟", "Alice", "李娜", "bob", "alice"}));
    QCOMPARE(FWindow->Document().FileName(), File("people.txt"));
    QCOMPARE(FWindow->Document().SaveName(), File("people_sort.txt"));
    // Widths from the longest fields: 6 bytes in column 2, 2 in column 3.
    const int perByte = (FWindow->ListView->columnWidth(1) - FWindow->ListView->columnWidth(2)) / 4;
    QVERIFY(perByte >= 6);
    QVERIFY(ButtonsEnabled(*FWindow));
    QCOMPARE(FWindow->BtnOpen->text(), captionBefore);
    // The sort-key dialog has a key row per column of the new file.
    int keyCount = 0;
    Sort([&keyCount](TFormSetSortKey* dialog) { keyCount = dialog->ColumnCount(); });
    QCOMPARE(keyCount, 3);
  }

  void aFileThatCannotBeOpenedAtStartOrByDropShowsTheOpenMessage_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("start, missing") << "start"
                                    << "missing.txt"
                                    << "文件或文件夹不存在";
    QTest::newRow("drop, missing") << "drop"
                                   << "missing.txt"
                                   << "文件或文件夹不存在";
    QTest::newRow("start, folder") << "start"
                                   << "folder"
                                   << "这是一个文件夹";
    QTest::newRow("drop, folder") << "drop"
                                  << "folder"
                                  << "这是一个文件夹";
  }

  void aFileThatCannotBeOpenedAtStartOrByDropShowsTheOpenMessage() {
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(QString::fromStdString(File("folder"))));
    Open(File("people.txt"));
    QString message;
    CatchMessage(message);

    OpenBy(how, File(name.toStdString()));

    QVERIFY2(message.contains(QString::fromStdString(File(name.toStdString()))), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The table shown stays until a file has loaded.
    QCOMPARE(FWindow->ListView->model()->columnCount(), 3);
    QCOMPARE(FWindow->Document().FileName(), File("people.txt"));
    QCOMPARE(FWindow->Document().SaveName(), MakeSaveName(File("people.txt")));
  }

  void dropsWithoutALocalFileAreRefused() {
    Open(File("people.txt"));

    QVERIFY(!Drop({}, QStringLiteral("just text")));
    QVERIFY(!Drop({QUrl(QStringLiteral("https://example.com/list.txt"))}));

    QCOMPARE(FWindow->Document().FileName(), File("people.txt"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 5);
  }

  void aGbkFileShowsAndSortsItsChineseTexts() {
    // 张三;北京 李四;上海 王五;广州 赵六;天津, as Chinese Windows programs write them.
    WriteFile(File("gbk.txt"),
              "\xd5\xc5\xc8\xfd;\xb1\xb1\xbe\xa9\n\xc0\xee\xcb\xc4;\xc9\xcf\xba\xa3\n"
              "\xcd\xf5\xce\xe5;\xb9\xe3\xd6\xdd\n\xd5\xd4\xc1\xf9;\xcc\xec\xbd\xf2\n");
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
    Open(File("gbk.txt"));
    QCOMPARE(Column(*FWindow, 0), QStringList({"张三", "李四", "王五", "赵六"}));
    QCOMPARE(Column(*FWindow, 1), QStringList({"北京", "上海", "广州", "天津"}));
    Sort([](TFormSetSortKey*) {});
    qputenv("LC_ALL", locale);
    QCOMPARE(Column(*FWindow, 0), QStringList({"李四", "王五", "张三", "赵六"}));
  }

  // A tab takes no more room than the byte it is: the text shows whole, the
  // tab as a space, instead of "…" in a column wide enough for it.
  void tabsInsideFieldsShowAsSpaces() {
    WriteFile(File("tabs.txt"), "a\tb\tc;1\nlonger\tx\ty;2\n");
    Open(File("tabs.txt"));
    QCOMPARE(Column(*FWindow, 0), QStringList({"a b c", "longer x y"}));
    const QFontMetrics metrics(FWindow->ListView->font());
    const int margin = FWindow->ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    QVERIFY(FWindow->ListView->columnWidth(0) >= metrics.horizontalAdvance("longer x y") + 2 * margin);
  }

  void longFieldsAreMeasuredUpToSixtyFourBytes() {
    WriteFile(File("wide.txt"), std::string(100, 'x') + ";" + std::string(64, 'y') + ";\n");
    Open(File("wide.txt"));
    QCOMPARE(FWindow->ListView->columnWidth(0), FWindow->ListView->columnWidth(1));
    QVERIFY(FWindow->ListView->columnWidth(2) < FWindow->ListView->columnWidth(1));
  }

  // The longest text of a column shows whole at load, in the font in use.
  void longestTextsFitTheirColumns() {
    const QStringList texts = {"Alice Smith", "1234567.89", "alice@example.com", "北京市朝阳区"};
    WriteFile(File("fit.txt"), texts.join(';').toStdString() + "\n");
    Open(File("fit.txt"));
    const QFontMetrics metrics(FWindow->ListView->font());
    for (int column = 0; column < texts.size(); ++column) {
      // The item view's text margin on either side.
      const int margin = FWindow->ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
      const int needed = metrics.horizontalAdvance(texts[column]) + 2 * margin;
      QVERIFY2(FWindow->ListView->columnWidth(column) >= needed, qPrintable(texts[column]));
    }
  }

  // A file tall enough for a vertical scroll bar fills the viewport beside
  // it exactly, at the load and after a resize: no horizontal scroll bar.
  void aVerticalScrollBarIsNoResize() {
    std::string rows;
    for (int row = 0; row < 500; ++row) rows += "a;bb;" + std::to_string(row) + "\n";
    WriteFile(File("tall.txt"), rows);
    Open(File("tall.txt"));
    QApplication::processEvents();
    TListView* list = FWindow->ListView;
    QVERIFY(list->verticalScrollBar()->isVisible());
    const auto filled = [list] { return list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2); };
    QCOMPARE(filled(), list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    const int perByte = list->columnWidth(2) - list->columnWidth(1);
    QVERIFY(perByte >= 6);

    FWindow->resize(700, 500);
    QApplication::processEvents();
    QCOMPARE(filled(), list->viewport()->width());
    QCOMPARE(list->columnWidth(2) - list->columnWidth(1), perByte);
  }

  void aFileThatCannotBeReadShowsAMessageAndEmptiesTheList() {
    Open(File("people.txt"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 5);
    QVERIFY(::unlink(File("people.txt").c_str()) == 0);

    QString message;
    CatchMessage(message);
    WhenModal<TFormSetSplit>([](TFormSetSplit* dialog) {
      dialog->RBtnTab->click();
      dialog->BtnOK->click();
    });
    Click(FWindow->BtnSpit);

    QVERIFY2(message.contains(QString::fromStdString(File("people.txt"))), qPrintable(message));
    QVERIFY2(message.contains("文件或文件夹不存在"), qPrintable(message));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 5);
    QCOMPARE(FWindow->ListView->model()->columnCount(), 3);
    QCOMPARE(FWindow->Document().RowCount(), 5);
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  // What the engine refuses is said in Chinese, with its values.
  void refusedEncodingsAreWordedInChinese_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("UTF-16 ending inside a character")
        << QByteArray(
               "\xFF\xFE"
               "a\0"
               "b",
               5)
        << "文件不是有效的 UTF-16LE 编码（字节偏移 4 处）：文件在一个字符的中间结束";
    QTest::newRow("UTF-16 with an unpaired surrogate") << QByteArray(
                                                              "\xFF\xFE"
                                                              "a\0"
                                                              "\x00\xD8"
                                                              "b\0",
                                                              8)
                                                       << "文件不是有效的 UTF-16LE 编码（字节偏移 4 处）";
    QTest::newRow("UTF-32") << QByteArray(
                                   "\xFF\xFE\0\0"
                                   "a\0\0\0",
                                   8)
                            << "文件以 UTF-32LE 的字节顺序标记（BOM）开头；不支持 UTF-32 文件";
  }

  void refusedEncodingsAreWordedInChinese() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    WriteFile(File("in.txt"), bytes.toStdString());
    QString message;
    CatchMessage(message);
    Open(File("in.txt"));
    QCOMPARE(message, "无法打开文件“" + QString::fromStdString(File("in.txt")) + "”：" + reason);
  }

  void aFileWithoutRowsShowsNoMessage() {
    Open(File("people.txt"));
    WriteFile(File("blank.txt"), "\r\n\r\n");
    Open(File("blank.txt"));
    QCOMPARE(FWindow->ListView->model()->columnCount(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void separatorDialogStartsFromTheCurrentSeparator_data() {
    QTest::addColumn<int>("splitChar");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("editEnabled");
    QTest::newRow("semicolon") << int(';') << "其它"
                               << ";" << true;
    QTest::newRow("comma") << int(',') << "其它"
                           << "," << true;
    QTest::newRow("tab") << int('\t') << "Tab 键"
                         << "" << false;
    QTest::newRow("space") << int(' ') << "空格"
                           << "" << false;
    QTest::newRow("none") << 0 << "无"
                          << "" << false;
  }

  void separatorDialogStartsFromTheCurrentSeparator() {
    QFETCH(int, splitChar);
    QFETCH(QString, selected);
    QFETCH(QString, edit);
    QFETCH(bool, editEnabled);
    TFormSetSplit dialog(FWindow.get(), TCodePage("UTF-8"));
    dialog.SplitChar = static_cast<char>(splitChar);
    dialog.show();

    const auto buttons = dialog.findChildren<QRadioButton*>();
    QStringList checked;
    for (QRadioButton* button : buttons) {
      if (button->isChecked()) checked << button->text();
    }
    QCOMPARE(checked, QStringList{selected});
    QCOMPARE(dialog.EditSplit->text(), edit);
    QCOMPARE(dialog.EditSplit->isEnabled(), editEnabled);
  }

  void separatorDialogEditTakesOneSingleByteCharacter() {
    TFormSetSplit dialog(FWindow.get(), TCodePage("UTF-8"));
    dialog.show();
    dialog.RBtnOther->click();
    QCOMPARE(dialog.EditSplit->text(), QString(";"));

    dialog.EditSplit->clear();
    for (const QString& typed : {QString("；"), QString("é")}) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
      QApplication::sendEvent(dialog.EditSplit, &press);
    }
    QCOMPARE(dialog.EditSplit->text(), QString());
    QTest::keyClicks(dialog.EditSplit, "|x");
    QCOMPARE(dialog.EditSplit->text(), QString("|"));

    dialog.RBtnNULL->click();
    dialog.RBtnOther->click();
    QCOMPARE(dialog.EditSplit->text(), QString(";"));
  }

  // As in any group of radio buttons: the arrow keys choose, and Tab into
  // the group lands on the choice.
  void separatorDialogArrowsChooseAndTabLandsOnTheChoice() {
    TFormSetSplit dialog(FWindow.get(), TCodePage("UTF-8"));
    dialog.SplitChar = '\t';
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.RBtnTab);

    PressKeys({"Down"});
    QVERIFY(dialog.RBtnBlank->isChecked());
    PressKeys({"Tab", "Tab", "Tab", "Tab"});
    QCOMPARE(QApplication::focusWidget(), dialog.RBtnBlank);
    PressKeys({"Down"});
    QVERIFY(dialog.RBtnOther->isChecked());
    QVERIFY(dialog.EditSplit->isEnabled());
    PressKeys({"Up", "Up", "Up"});
    QVERIFY(dialog.RBtnNULL->isChecked());
    QVERIFY(!dialog.EditSplit->isEnabled());
    PressKeys({"Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"});
    QCOMPARE(QApplication::focusWidget(), dialog.RBtnNULL);
  }

  void separatorChangeReloadsAndSameSeparatorDoesNot() {
    Open(File("people.txt"));
    Sort([](TFormSetSortKey* dialog) { DescButton(dialog, 0)->click(); });
    const QStringList sorted = Column(*FWindow, 0);
    QVERIFY(sorted != QStringList({"张伟", "Alice", "李娜", "bob", "alice"}));

    WhenModal<TFormSetSplit>([](TFormSetSplit* dialog) { dialog->BtnOK->click(); });
    Click(FWindow->BtnSpit);
    QCOMPARE(Column(*FWindow, 0), sorted);

    WhenModal<TFormSetSplit>([](TFormSetSplit* dialog) {
      dialog->EditSplit->setText(",");
      dialog->BtnOK->click();
    });
    Click(FWindow->BtnSpit);
    QCOMPARE(FWindow->Document().SplitChar(), ',');
    QCOMPARE(FWindow->ListView->model()->columnCount(), 1);
    QCOMPARE(Cell(*FWindow, 0, 0), QString("张伟;北京;41"));

    WhenModal<TFormSetSplit>([](TFormSetSplit* dialog) { QTest::mouseDClick(dialog->RBtnBlank, Qt::LeftButton); });
    Click(FWindow->BtnSpit);
    QCOMPARE(FWindow->Document().SplitChar(), ' ');
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  // Cancel closes the dialog, Escape does not; neither changes anything.
  void separatorDialogCancelEscapeAndClose_data() { EndingsOfADialog(); }

  void separatorDialogCancelEscapeAndClose() {
    QFETCH(bool, escapeFirst);
    Open(File("people.txt"));
    const bool openAfterEscape = LeaveWithoutOK<TFormSetSplit>(FWindow->BtnSpit, escapeFirst,
                                                               [](TFormSetSplit* dialog) { dialog->RBtnTab->click(); });
    QVERIFY(openAfterEscape);
    QCOMPARE(FWindow->Document().SplitChar(), ';');
    QCOMPARE(FWindow->ListView->model()->columnCount(), 3);
  }

  void sortDialogPresetAndKeys() {
    Open(File("people.txt"));
    int presetIndex = -2;
    int otherIndex = -2;
    bool ascending = false;
    int rows = 0;
    int height = 0;
    Sort([&](TFormSetSortKey* dialog) {
      rows = dialog->ColumnCount();
      height = dialog->height() - dialog->PanelOptions->height() - Overhang(dialog);
      presetIndex = KeyCombo(dialog, 0)->currentIndex();
      otherIndex = KeyCombo(dialog, 1)->currentIndex();
      ascending = !DescButton(dialog, 0)->isChecked();
      // Row 0 emptied through "<取消>", row 1 on column 3 descending.
      KeyCombo(dialog, 0)->setFocus();
      QTest::keyClick(KeyCombo(dialog, 0), Qt::Key_Up);
      KeyCombo(dialog, 1)->setCurrentIndex(3);
      DescButton(dialog, 1)->click();
    });
    QCOMPARE(rows, 3);
    QCOMPARE(height, 44 + 28 * 3);
    QCOMPARE(presetIndex, 1);
    QCOMPARE(otherIndex, -1);
    QVERIFY(ascending);
    QCOMPARE(Column(*FWindow, 2), QStringList({"47", "41", "37", "35", "24"}));

    // The next sort starts from the preset again: column 1 ascending.
    int emptied = -2;
    Sort([&](TFormSetSortKey* dialog) { emptied = KeyCombo(dialog, 0)->currentIndex(); });
    QCOMPARE(emptied, 1);
    QCOMPARE(Column(*FWindow, 0), QStringList({"alice", "Alice", "bob", "张伟", "李娜"}));
  }

  // The window's sort, saved, writes what lorvane-sort writes with the same
  // keys, --header and --collation.
  void sortsAndSavesAsTheCommandLine_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("header");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("firstColumn");
    const QStringList strokes = {"姓名", "丁", "王", "田", "李", "明", "赵"};
    QTest::newRow("numbers descending under a header") << "cities.txt" << QStringList{"3:desc:num"} << true << 0
                                                       << QStringList{"姓名", "赵", "丁", "田", "明", "王", "李"};
    QTest::newRow("the same numbers as text") << "cities.txt" << QStringList{"3:desc"} << true << 0
                                              << QStringList{"姓名", "赵", "丁", "李", "明", "田", "王"};
    QTest::newRow("numbers ascending, the header sorted with them")
        << "cities.txt" << QStringList{"3:num"} << false << 0
        << QStringList{"姓名", "李", "王", "明", "田", "丁", "赵"};
    QTest::newRow("stroke order") << "cities.txt" << QStringList{"1"} << true << 3 << strokes;
    QTest::newRow("pinyin order") << "cities.txt" << QStringList{"1"} << true << 1
                                  << QStringList{"姓名", "丁", "李", "明", "田", "王", "赵"};
    QTest::newRow("national stroke order") << "cities.txt" << QStringList{"1"} << true << 4 << strokes;
    QTest::newRow("radical order") << "cities.txt" << QStringList{"1:desc"} << true << 5
                                   << QStringList{"姓名", "赵", "田", "王", "李", "明", "丁"};
    QTest::newRow("zhuyin order") << "cities.txt" << QStringList{"1"} << true << 6
                                  << QStringList{"姓名", "明", "丁", "田", "李", "赵", "王"};
    QTest::newRow("city in stroke order, then number") << "cities.txt" << QStringList{"2", "3:num"} << true << 3
                                                       << QStringList{"姓名", "李", "王", "明", "丁", "田", "赵"};
    QTest::newRow("natural") << "chapters.txt" << QStringList{"1:natural"} << false << 0
                             << QStringList{"file9", "file10", "第2章", "第10章"};
    QTest::newRow("natural descending in stroke order") << "chapters.txt" << QStringList{"1:desc:natural"} << false << 3
                                                        << QStringList{"file10", "file9", "第10章", "第2章"};
    QTest::newRow("names by their surnames' readings")
        << "names.txt" << QStringList{"1:name"} << false << 1
        << QStringList{"陈明", "高大富", "高富", "王五", "文天祥", "曾国藩"};
    QTest::newRow("names in the national stroke order")
        << "names.txt" << QStringList{"1:name"} << false << 4
        << QStringList{"王五", "文天祥", "陈明", "高大富", "高富", "曾国藩"};
    QTest::newRow("names in the national stroke order, 单名在前")
        << "names.txt" << QStringList{"1:name1"} << false << 4
        << QStringList{"王五", "文天祥", "陈明", "高富", "高大富", "曾国藩"};
    QTest::newRow("words read as words in pinyin, each character as ICU reads it in 拼音（逐字）")
        << "words.txt" << QStringList{"1"} << false << 2 << QStringList{"常德", "张家口", "长沙"};
    QTest::newRow("words read as words in pinyin")
        << "words.txt" << QStringList{"1"} << false << 1 << QStringList{"长沙", "常德", "张家口"};
  }

  void sortsAndSavesAsTheCommandLine() {
    QFETCH(QString, file);
    QFETCH(QStringList, keys);
    QFETCH(bool, header);
    QFETCH(int, order);
    QFETCH(QStringList, firstColumn);
    WriteFile(File("cities.txt"),
              "姓名;城市;编号\n赵;北京;995\n李;上海;9\n明;广州;89\n田;北京;885\n王;上海;10\n丁;广州;994\n");
    WriteFile(File("chapters.txt"), "第10章;x\n第2章;y\nfile10;z\nfile9;w\n");
    WriteFile(File("names.txt"), "曾国藩\n高富\n王五\n高大富\n陈明\n文天祥\n");
    WriteFile(File("words.txt"), "张家口\n长沙\n常德\n");
    Open(File(file.toStdString()));
    Sort([&](TFormSetSortKey* dialog) {
      for (int row = 0; row < keys.size(); ++row) ChooseKey(dialog, row, keys[row]);
      dialog->HeaderCheck->setChecked(header);
      dialog->OrderCombo->setCurrentIndex(order);
    });
    QCOMPARE(QStringList(Column(*FWindow, 0)), firstColumn);

    std::vector<std::string> arguments = {"-o", "-"};
    for (const QString& key : keys) arguments.insert(arguments.end(), {"-k", key.toStdString()});
    if (header) arguments.push_back("--header");
    if (order > 0)
      arguments.push_back(std::string("--collation=") + SortOrderCollation(static_cast<std::size_t>(order)));
    arguments.push_back(file.toStdString());
    const TRun cli = RunCli(*FDir, arguments);
    QCOMPARE(cli.Exit, 0);
    QCOMPARE(SaveAs("saved.txt"), cli.Out);
  }

  // 删除重复行 drops, for the sort it confirms, the rows equal on the keys
  // (dates by value, texts blind to case and width), says how many in the
  // status bar, saves what lorvane-sort -u -f writes, and a load brings the
  // rows back; 忽略大小写和全半角 is offered again in the next run.
  void repeatedRowsAreDroppedAndSavedAsTheCommandLine() {
    WriteFile(File("orders.txt"),
              "o1;2024/3/5;Abc\no2;2024-03-05;abc\no3;2024年3月5日;ａｂｃ\no4;2024/10/1;abc\n"
              "o5;x;abc\no6;2024/10/1;abd\n");
    Open(File("orders.txt"));
    Sort([](TFormSetSortKey* dialog) {
      ChooseKey(dialog, 0, "2:date");
      ChooseKey(dialog, 1, "3");
      dialog->UniqueCheck->setChecked(true);
      dialog->IgnoreCaseCheck->setChecked(true);
    });
    QCOMPARE(Column(*FWindow, 0), QStringList({"o5", "o1", "o4", "o6"}));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 4);
    QCOMPARE(FWindow->StatusBar->LabelDropped->text(), QString("已删除 2 个重复行"));
    const TRun cli = RunCli(*FDir, {"-o", "-", "-u", "-f", "-k", "2:date", "-k", "3", "orders.txt"});
    QCOMPARE(cli.Exit, 0);
    QCOMPARE(SaveAs("saved.txt"), cli.Out);

    bool unique = true;
    Sort([&unique](TFormSetSortKey* dialog) { unique = dialog->UniqueCheck->isChecked(); });
    QVERIFY(!unique);
    QVERIFY(!FWindow->StatusBar->LabelDropped->isVisible());
    Open(File("orders.txt"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 6);

    // An undo gives the dropped rows back to the document and the list.
    Sort([](TFormSetSortKey* dialog) {
      ChooseKey(dialog, 0, "2");
      dialog->UniqueCheck->setChecked(true);
    });
    QCOMPARE(FWindow->Document().RowCount(), 5);
    QCOMPARE(FWindow->ListView->model()->rowCount(), 5);
    PressUndo();
    QCOMPARE(FWindow->Document().RowCount(), 6);
    QCOMPARE(FWindow->ListView->model()->rowCount(), 6);

    FWindow = std::make_unique<TFormMain>();
    FWindow->show();
    Open(File("orders.txt"));
    bool ignoreCase = false;
    Sort([&ignoreCase](TFormSetSortKey* dialog) { ignoreCase = dialog->IgnoreCaseCheck->isChecked(); });
    QVERIFY(ignoreCase);
  }

  // 删除重复行 keeps the row first in the file, not the first in the list
  // that a header click made: the save is what lorvane-sort -u writes.
  void repeatedRowsKeepTheFirstInTheFileAfterAHeaderClick() {
    WriteFile(File("orders.txt"), "a;1;z\na;2;y\nb;3;x\n");
    Open(File("orders.txt"));
    ClickHeader(3, false);
    QCOMPARE(Column(*FWindow, 1), QStringList({"3", "2", "1"}));
    Sort([](TFormSetSortKey* dialog) {
      ChooseKey(dialog, 0, "1");
      dialog->UniqueCheck->setChecked(true);
    });
    QCOMPARE(Column(*FWindow, 1), QStringList({"1", "3"}));
    const TRun cli = RunCli(*FDir, {"-o", "-", "-u", "-k", "1", "orders.txt"});
    QCOMPARE(cli.Exit, 0);
    QCOMPARE(SaveAs("saved.txt"), cli.Out);
  }

  // A failure of the work off the window's thread is said by its kind, as
  // it was thrown there; one that no handler names as an internal error
  // with its own words. Memory running out lets the document go, the
  // others leave the rows as they were; the buttons come back.
  void anUnforeseenFailureIsSaidAndTheButtonsComeBack_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("documentKept");
    QTest::newRow("unforeseen") << "unforeseen"
                                << "内部错误：unforeseen" << true;
    QTest::newRow("memory") << "memory"
                            << "内存不足，无法完成此操作。" << false;
    QTest::newRow("a field too long") << "field"
                                      << "有字段过长，无法排序；行的顺序未变。" << true;
    QTest::newRow("the collation") << "collation"
                                   << "排序规则出错，无法排序；行的顺序未变。\nU_INTERNAL_PROGRAM_ERROR" << true;
  }

  void anUnforeseenFailureIsSaidAndTheButtonsComeBack() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(bool, documentKept);
    struct TUnforeseen : std::runtime_error {
      TUnforeseen() : std::runtime_error("unforeseen") {}
    };
    WriteFile(File("in.txt"), "名称;数量\nb;2\na;1\n");
    Open(File("in.txt"));
    FWindow->SetProgressListener([failure](const TProgressState&) {
      if (failure == "memory") throw std::bad_alloc();
      if (failure == "field") throw TTextTooLong(4);
      if (failure == "collation") throw TCollationFailed("U_INTERNAL_PROGRAM_ERROR");
      throw TUnforeseen();
    });
    QString shown;
    CatchMessage(shown);
    ClickHeader(1, false);
    QCOMPARE(shown, message);
    QCOMPARE(Column(*FWindow, 0), documentKept ? QStringList({"名称", "b", "a"}) : QStringList());
    // The header row offered is the kept document's, or goes with it.
    QCOMPARE(FWindow->HeaderBar->isVisibleTo(FWindow.get()), documentKept);
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  // Memory that runs out for real, as a sort copies the row order of a file
  // larger than the memory left to the program: the same message, the
  // document let go, and the window takes commands again.
  void aSortThatRunsOutOfMemorySaysSoAndLetsTheDocumentGo() {
    constexpr int Rows = 8'000'000;
    constexpr rlim_t Headroom = rlim_t{16} << 20;
    std::string text;
    text.reserve(Rows * 2);
    for (int row = 0; row < Rows; ++row) text += static_cast<char>('0' + row % 10) + std::string("\n");
    WriteFile(File("long.txt"), text);
    text = std::string();
    Open(File("long.txt"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), Rows);
    rlimit limit{};
    QVERIFY(getrlimit(RLIMIT_AS, &limit) == 0);
    const rlimit unlimited = limit;
    QString shown;
    CatchMessage(shown);
    Sort([&limit, Headroom](TFormSetSortKey*) {
      limit.rlim_cur = AddressSpaceInUse() + Headroom;
      QVERIFY(setrlimit(RLIMIT_AS, &limit) == 0);
    });
    QVERIFY(setrlimit(RLIMIT_AS, &unlimited) == 0);
    QCOMPARE(shown, QString("内存不足，无法完成此操作。"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 0);
    QVERIFY(ButtonsEnabled(*FWindow));
    Open(File("people.txt"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), 5);
  }

  // A quoted file large enough to be read on two cores shows every record
  // as one row and saves as lorvane-sort writes it.
  void aLargeQuotedFileSortsAndSavesAsTheCommandLine() {
    constexpr int Records = 60000;
    std::string text;
    for (int record = 0; record < Records; ++record) {
      text += "\"r" + std::to_string(record * 7919 % Records) + ";x\";\"note\n" + std::to_string(record) + "\"\n";
    }
    QVERIFY(text.size() > std::size_t{1} << 20);
    WriteFile(File("large.txt"), text);
    Open(File("large.txt"));
    QCOMPARE(FWindow->ListView->model()->rowCount(), Records);
    QCOMPARE(Cell(*FWindow, 1, 1), QString("note↵1"));

    Sort([](TFormSetSortKey* dialog) { ChooseKey(dialog, 0, "1"); });
    const TRun cli = RunCli(*FDir, {"-o", "-", "-k", "1", "large.txt"});
    QCOMPARE(cli.Exit, 0);
    QCOMPARE(SaveAs("saved.txt"), cli.Out);
  }

  // Every sort command starts each row at its column's guessed kind, not at
  // the kind chosen last; the header row stays as set until the next load,
  // and names the columns meanwhile.
  void kindsResetAndTheHeaderRowBelongsToTheFile() {
    WriteFile(File("cities.txt"), "姓名;城市;编号\n赵;北京;995\n李;上海;9\n");
    Open(File("cities.txt"));
    Sort([](TFormSetSortKey* dialog) {
      ChooseKey(dialog, 0, "3:num");
      dialog->HeaderCheck->setChecked(true);
    });
    QCOMPARE(FWindow->ListView->model()->headerData(1, Qt::Horizontal).toString(), QString("2（城市）"));
    // Each column is wide enough for its new title.
    for (int column = 0; column < 3; ++column) {
      QVERIFY(FWindow->ListView->columnWidth(column) >= FWindow->ListView->horizontalHeader()->sectionSizeHint(column));
    }

    QString kind;
    bool headerChecked = false;
    QString label;
    Sort([&](TFormSetSortKey* dialog) {
      kind = KindCombo(dialog, 0)->currentText();
      headerChecked = dialog->HeaderCheck->isChecked();
      label = KeyCombo(dialog, 1)->itemText(2);
    });
    QCOMPARE(kind, QString("姓名"));
    QVERIFY(headerChecked);
    QCOMPARE(label, QString("列 2（城市）"));
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "李", "赵"}));

    Open(File("cities.txt"));
    Sort([&](TFormSetSortKey* dialog) {
      headerChecked = dialog->HeaderCheck->isChecked();
      label = KeyCombo(dialog, 1)->itemText(2);
    });
    // The same file keeps its header row while the program runs.
    QVERIFY(headerChecked);
    WriteFile(File("towns.txt"), "姓名;城市;编号\n赵;北京;995\n李;上海;9\n");
    Open(File("towns.txt"));
    Sort([&](TFormSetSortKey* dialog) {
      headerChecked = dialog->HeaderCheck->isChecked();
      label = KeyCombo(dialog, 1)->itemText(2);
    });
    QVERIFY(!headerChecked);
    QCOMPARE(label, QString("列 2"));
    QCOMPARE(FWindow->ListView->model()->headerData(1, Qt::Horizontal).toString(), QString("2"));
  }

  // A header row turned on after a sort without one is the file's first row.
  void theHeaderRowIsTheFilesFirstRow() {
    WriteFile(File("cities.txt"), "姓名;城市\n赵;北京\n李;上海\n");
    Open(File("cities.txt"));
    Sort([](TFormSetSortKey* dialog) { DescButton(dialog, 0)->click(); });
    QCOMPARE(Column(*FWindow, 0), QStringList({"赵", "李", "姓名"}));
    Sort([](TFormSetSortKey* dialog) { dialog->HeaderCheck->setChecked(true); });
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "李", "赵"}));
  }

  // The order chosen last is offered at the next sort, also in the next
  // run; a cancelled dialog remembers nothing.
  void theSortOrderIsRememberedAcrossRuns() {
    Open(File("people.txt"));
    Sort([](TFormSetSortKey* dialog) { dialog->OrderCombo->setCurrentIndex(3); });
    LeaveWithoutOK<TFormSetSortKey>(FWindow->BtnSort, false,
                                    [](TFormSetSortKey* dialog) { dialog->OrderCombo->setCurrentIndex(5); });

    FWindow = std::make_unique<TFormMain>();
    FWindow->show();
    Open(File("people.txt"));
    QString offered;
    Sort([&offered](TFormSetSortKey* dialog) { offered = dialog->OrderCombo->currentText(); });
    QCOMPARE(offered, QString("笔画"));
  }

  // The keyboard path through the dialog is the same at every opening: the
  // focus starts on the first key row, Tab visits every control once and
  // nothing unseen, Up and Down change the chooser in focus.
  void sortDialogKeyboardPath_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::newRow("column 2 descending, then column 1")
        << QStringList{"Down", "Tab", "Down", "Tab", "Tab", "Down", "Return"}
        << QStringList{"alice", "张伟", "李娜", "Alice", "bob"};
    QTest::newRow("column 3 as a number, descending")
        << QStringList{"Down", "Down", "Tab", "Down", "Tab", "Down", "Return"}
        << QStringList{"李娜", "张伟", "alice", "Alice", "bob"};
    QTest::newRow("emptied, down to column 1 again, up to ascending")
        << QStringList{"Up", "Down", "Tab", "Down", "Up", "Return"}
        << QStringList{"alice", "Alice", "bob", "张伟", "李娜"};
    QTest::newRow("back to the options and forth to the first row")
        << QStringList{"Shift+Tab", "Shift+Tab", "Tab", "Tab", "Down", "Tab", "Down", "Return"}
        << QStringList{"alice", "张伟", "李娜", "Alice", "bob"};
  }

  void sortDialogKeyboardPath() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, firstColumn);
    Open(File("people.txt"));
    for (int opening = 0; opening < 3; ++opening) {
      QWidget* startFocus = nullptr;
      QComboBox* firstRow = nullptr;
      WhenModal<TFormSetSortKey>([&](TFormSetSortKey* dialog) {
        QApplication::setActiveWindow(dialog);
        startFocus = QApplication::focusWidget();
        firstRow = KeyCombo(dialog, 0);
        PressKeys(keys);
      });
      // Each opening starts from the order of the file.
      UntilEnded([this] { FWindow->OpenFile(File("people.txt")); });
      Click(FWindow->BtnSort);
      QCOMPARE(startFocus, static_cast<QWidget*>(firstRow));
      QCOMPARE(Column(*FWindow, 0), firstColumn);
    }
  }

  // Tab visits each control once, and Shift+Tab the same way back.
  void tabVisitsEveryControlOnce() {
    Open(File("people.txt"));
    const QStringList cycle = {"KeyCombo0",  "AscButton0",  "KindCombo0",      "KeyCombo1",  "AscButton1",
                               "KindCombo1", "KeyCombo2",   "AscButton2",      "KindCombo2", "HeaderCheck",
                               "OrderCombo", "UniqueCheck", "IgnoreCaseCheck", "BtnOK",      "BtnCancel"};
    QStringList forward;
    QStringList backward;
    WhenModal<TFormSetSortKey>([&](TFormSetSortKey* dialog) {
      QApplication::setActiveWindow(dialog);
      for (int step = 0; step < cycle.size(); ++step) {
        forward << QApplication::focusWidget()->objectName();
        PressKeys({"Tab"});
      }
      for (int step = 0; step < cycle.size(); ++step) {
        PressKeys({"Shift+Tab"});
        backward.prepend(QApplication::focusWidget()->objectName());
      }
      dialog->BtnCancel->click();
    });
    Click(FWindow->BtnSort);
    QCOMPARE(forward, cycle);
    QCOMPARE(backward, cycle);
  }

  // The status bar names what is loaded, and after a save where it went.
  void statusBarDescribesTheFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("status");
    QTest::newRow("UTF-8, LF") << QByteArray("b;1\na;2\nc;3\n")
                               << QStringList{"文件：in.txt", "3 行", "2 列", "分隔符：;", "编码：UTF-8", "换行符：LF"};
    QTest::newRow("UTF-8 with a mark, CR LF")
        << QByteArray(
               "\xEF\xBB\xBF"
               "b;1;x\r\na\r\n")
        << QStringList{"文件：in.txt", "2 行", "3 列", "分隔符：;", "编码：UTF-8（带 BOM）", "换行符：CR LF"};
    QTest::newRow("UTF-16LE with its mark")
        << QByteArray(
               "\xFF\xFE"
               "b\0;\0"
               "1\0\n\0",
               10)
        << QStringList{"文件：in.txt", "1 行", "2 列", "分隔符：;", "编码：UTF-16LE（带 BOM）", "换行符：LF"};
    QString many = "x\n";
    QTest::newRow("thousands grouped") << QByteArray(QString(many.repeated(12345)).toUtf8())
                                       << QStringList{"文件：in.txt", "12,345 行",   "1 列",
                                                      "分隔符：;",    "编码：UTF-8", "换行符：LF"};
  }

  void statusBarDescribesTheFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, status);
    WriteFile(File("in.txt"), bytes.toStdString());
    Open(File("in.txt"));
    const TStatusBar* bar = FWindow->StatusBar;
    const auto shown = [bar] {
      QStringList texts;
      for (const QLabel* label : {bar->LabelFile, bar->LabelRows, bar->LabelColumns, bar->LabelSeparator,
                                  bar->LabelEncoding, bar->LabelLineBreak, bar->LabelSaved}) {
        if (label->isVisibleTo(bar)) texts << label->text();
      }
      return texts;
    };
    QCOMPARE(shown(), status);
    SaveAs("out.txt");
    QCOMPARE(shown(), status + QStringList{"已保存到：" + QString::fromStdString(File("out.txt"))});

    // A file that cannot be read leaves the one shown described.
    QString message;
    CatchMessage(message);
    UntilEnded([this] { FWindow->OpenFile(File("gone.txt")); });
    QCOMPARE(shown(), status + QStringList{"已保存到：" + QString::fromStdString(File("out.txt"))});
  }

  // The bars above the list say what a load found: each file shows just
  // its own bars, with their texts, and the next load takes them away.
  void loadNoticesShowWhatTheFileNeeds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("nothing to say") << QByteArray("a;1\nb;2\n") << QStringList{};
    QTest::newRow("commas") << QByteArray("name,price\nx,1\ny,2\n") << QStringList{"已按逗号读取。"};
    QTest::newRow("tabs") << QByteArray("name\tprice\nx\t1\ny\t2\n") << QStringList{"已按 Tab 键读取。"};
    // Only a comma or a Tab is taken at once, and only from rows that hold
    // no byte of the chosen separator; anything else is offered.
    QTest::newRow("bars") << QByteArray("name|price\nx|1\ny|2\n") << QStringList{"此文件似乎以竖线分隔。"};
    QTest::newRow("commas with a semicolon in a text")
        << QByteArray("name,note\nx,a;b\ny,c\n") << QStringList{"此文件似乎以逗号分隔。"};
    QTest::newRow("text after a closing quote")
        << QByteArray("\"a\"x;1\nb;2\n")
        << QStringList{"第 1 行（字节偏移 3）的带引号字段格式不对，引号未按 CSV 读取，文件按行读取。"};
    QTest::newRow("text after a CR") << QByteArray("a\rb;1\nc;2\n")
                                     << QStringList{
                                            "有 1 行的字段中含有 CR 或 NUL 字节，其后的文字未读入（只有单独 CR "
                                            "换行的文件只读入第一行）。"};
  }

  void loadNoticesShowWhatTheFileNeeds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, notices);
    WriteFile(File("in.txt"), bytes.toStdString());
    Open(File("in.txt"));
    QCOMPARE(ShownNotices(), notices);

    WriteFile(File("plain.txt"), "a;1\n");
    Open(File("plain.txt"));
    QCOMPARE(ShownNotices(), QStringList());
  }

  // The offered separator's button loads the file again with it, quoted
  // fields read; the bars about the old reading go.
  void theOfferedSeparatorReloadsTheFile() {
    WriteFile(File("prices.csv"), "name,price\n\"Widget, large\",12\nApple,3\n");
    // A file the chosen separator does not cut but commas plainly do is
    // read with commas at once, and the bar's button goes back.
    Open(File("prices.csv"));
    QCOMPARE(ShownNotices(), QStringList{"已按逗号读取。"});
    QCOMPARE(FWindow->ListView->model()->columnCount(), 2);
    auto* use = FWindow->SeparatorBar->findChild<QPushButton*>();
    QVERIFY(use != nullptr);
    QCOMPARE(use->text(), QString("改用分号"));
    UntilEnded([use] { use->click(); });
    QCOMPARE(FWindow->ListView->model()->columnCount(), 1);
    QCOMPARE(ShownNotices().size(), 2);
    QCOMPARE(use->text(), QString("改用逗号"));
    UntilEnded([use] { use->click(); });
    QCOMPARE(ShownNotices(), QStringList());
    QCOMPARE(FWindow->ListView->model()->columnCount(), 2);
    QCOMPARE(Column(*FWindow, 0), QStringList({"name", "Widget, large", "Apple"}));
  }

  // The separator dialog, confirmed as it stands over a file read at once
  // with commas, makes the comma the separator of the next file.
  void theConfirmedSeparatorReadsTheNextFile() {
    WriteFile(File("prices.csv"), "name,price\nApple,3\n");
    Open(File("prices.csv"));
    QCOMPARE(FWindow->Document().SplitChar(), ',');
    WhenModal<TFormSetSplit>([](TFormSetSplit* dialog) { dialog->BtnOK->click(); });
    Click(FWindow->BtnSpit);

    Open(File("people.txt"));
    QCOMPARE(FWindow->Document().SplitChar(), ',');
    QCOMPARE(ShownNotices(), QStringList{"此文件似乎以分号分隔。"});
  }

  // The open dialog starts in the folder a file was last opened from, also
  // in the next run.
  void theOpenDialogStartsInTheFolderUsedLast() {
    QDir(QString::fromStdString(FDir->Path())).mkdir("sub");
    WriteFile(File("sub/in.txt"), "x\n");
    Open(File("sub/in.txt"));

    FWindow = std::make_unique<TFormMain>();
    FWindow->show();
    QString folder;
    WhenModal<QFileDialog>([&folder](QFileDialog* dialog) {
      folder = dialog->directory().absolutePath();
      dialog->reject();
    });
    Click(FWindow->BtnOpen);
    QCOMPARE(folder, QDir(QString::fromStdString(File("sub"))).absolutePath());
  }

  // Rows selected by mouse and keyboard copy as spreadsheets paste them:
  // the rows in the list's order, fields as shown, tab-separated.
  void copyPutsTheSelectedRowsOnTheClipboard_data() {
    QTest::addColumn<QStringList>("clicks");  // "row", "shift row", "ctrl row" or "all"
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QString>("copied");
    QTest::newRow("Ctrl+A") << QStringList{"all"} << false
                            << "张伟\t北京\t41\nAlice\t上海\t35\n李娜\t北京\t47\nbob\t上海\t24\nalice\t广州\t37\n";
    QTest::newRow("one row") << QStringList{"2"} << false << "李娜\t北京\t47\n";
    QTest::newRow("Shift extends") << QStringList{"1", "shift 3"} << false
                                   << "Alice\t上海\t35\n李娜\t北京\t47\nbob\t上海\t24\n";
    QTest::newRow("Ctrl adds, top to bottom whatever the clicks' order")
        << QStringList{"4", "ctrl 0"} << false << "张伟\t北京\t41\nalice\t广州\t37\n";
    QTest::newRow("Ctrl takes one away") << QStringList{"all", "ctrl 1", "ctrl 2", "ctrl 3"} << false
                                         << "张伟\t北京\t41\nalice\t广州\t37\n";
    QTest::newRow("in the sorted order") << QStringList{"0", "shift 1"} << true << "李娜\t北京\t47\n张伟\t北京\t41\n";
  }

  void copyPutsTheSelectedRowsOnTheClipboard() {
    QFETCH(QStringList, clicks);
    QFETCH(bool, sorted);
    QFETCH(QString, copied);
    Open(File("people.txt"));
    if (sorted) Sort([](TFormSetSortKey* dialog) { ChooseKey(dialog, 0, "3:desc:num"); });
    QApplication::clipboard()->clear();
    TListView* list = FWindow->ListView;
    for (const QString& click : clicks) {
      if (click == "all") {
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        continue;
      }
      const QStringList parts = click.split(' ');
      const Qt::KeyboardModifiers modifiers = parts.size() == 1     ? Qt::NoModifier
                                              : parts[0] == "shift" ? Qt::ShiftModifier
                                                                    : Qt::ControlModifier;
      const QRect cell = list->visualRect(list->model()->index(parts.last().toInt(), 1));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);
  }

  // The selection and the current row stay where they were in the list
  // through a sort: Ctrl+C then copies the row that the sort put there.
  void aSortLeavesTheSelectionInPlace() {
    Open(File("people.txt"));
    TListView* list = FWindow->ListView;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 1)).center());

    Sort([](TFormSetSortKey* dialog) { ChooseKey(dialog, 0, "3:desc:num"); });

    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list->selectionModel()->selectedRows().constFirst().row(), 1);
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("张伟\t北京\t41\n"));
  }

  // A field that holds a tab (shown as a space), a line break (shown as a
  // mark) or a leading quote pastes into one cell with its own text; an
  // empty field is an empty cell. (The text after the closing quote keeps
  // the first file from being read as quoted fields.)
  void copiedFieldsStayInTheirCells_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("copied");
    QTest::newRow("tab, quote, empty") << QByteArray("a\tb;\"q\"r;\nx;;z\n")
                                       << QString("\"a\tb\"\t\"\"\"q\"\"r\"\t\nx\t\tz\n");
    QTest::newRow("line breaks in quoted fields") << QByteArray("\"note\nsecond\";1\n\"crlf\r\nend\";2\n")
                                                  << QString("\"note\nsecond\"\t1\n\"crlf\r\nend\"\t2\n");
  }

  void copiedFieldsStayInTheirCells() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, copied);
    WriteFile(File("odd.txt"), bytes.toStdString());
    Open(File("odd.txt"));
    QTest::keyClick(FWindow->ListView, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(FWindow->ListView, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);
  }

  void picking_cancel_entry_empties_the_combo() {
    Open(File("people.txt"));
    int afterPick = -2;
    Sort([&](TFormSetSortKey* dialog) {
      QComboBox* combo = KeyCombo(dialog, 0);
      combo->setFocus();
      QTest::keyClick(combo, Qt::Key_Home);
      afterPick = combo->currentIndex();
    });
    QCOMPARE(afterPick, -1);
    QCOMPARE(Column(*FWindow, 0), QStringList({"张伟", "Alice", "李娜", "bob", "alice"}));
  }

  void duplicateKeysAreRefused() {
    Open(File("people.txt"));
    QString message;
    QString title;
    QString okText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool stayedOpen = false;
    bool focusOnLowerRow = false;
    WhenModal<TFormSetSortKey>([&](TFormSetSortKey* dialog) {
      KeyCombo(dialog, 0)->setCurrentIndex(2);
      KeyCombo(dialog, 2)->setCurrentIndex(2);
      WhenModal<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        title = box->windowTitle();
        okText = box->button(QMessageBox::Ok)->text();
        icon = box->icon();
        box->accept();
      });
      dialog->BtnOK->click();
      stayedOpen = dialog->isVisible();
      focusOnLowerRow = dialog->focusWidget() == KeyCombo(dialog, 2);
      dialog->BtnCancel->click();
    });
    Click(FWindow->BtnSort);

    QCOMPARE(message, QString("不能重复选择关键字。"));
    QCOMPARE(title, QString("Lorvane（共享版）"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(okText.contains("确定"), qPrintable(okText));  // Qt's own texts in Chinese
    QVERIFY(stayedOpen);
    QVERIFY(focusOnLowerRow);
    QCOMPARE(Column(*FWindow, 0), QStringList({"张伟", "Alice", "李娜", "bob", "alice"}));
  }

  void sortDialogCancelEscapeAndClose_data() { EndingsOfADialog(); }

  void sortDialogCancelEscapeAndClose() {
    QFETCH(bool, escapeFirst);
    Open(File("people.txt"));
    const bool openAfterEscape = LeaveWithoutOK<TFormSetSortKey>(
        FWindow->BtnSort, escapeFirst, [](TFormSetSortKey* dialog) { DescButton(dialog, 0)->click(); });
    QVERIFY(openAfterEscape);
    QCOMPARE(Column(*FWindow, 0), QStringList({"张伟", "Alice", "李娜", "bob", "alice"}));
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  void sortDialogHeightFollowsTheColumns_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("height");
    QTest::newRow("one column") << 1 << 72;
    QTest::newRow("twelve columns, all shown") << 12 << 380;
    QTest::newRow("thirteen columns, twelve shown") << 13 << 380;
  }

  void sortDialogHeightFollowsTheColumns() {
    QFETCH(int, columns);
    QFETCH(int, height);
    OpenColumns(columns);
    int seen = 0;
    Sort([&seen](TFormSetSortKey* dialog) {
      seen = dialog->height() - dialog->PanelOptions->height() - Overhang(dialog);
    });
    QCOMPARE(seen, height);
  }

  // Each row keeps its place and pitch and shows its controls whole, apart
  // from each other; twelve rows show without scrolling.
  void keyRowsHoldTheirControlsWhole_data() {
    QTest::addColumn<int>("columns");
    QTest::newRow("twelve rows") << 12;
    QTest::newRow("thirteen rows") << 13;
  }

  void keyRowsHoldTheirControlsWhole() {
    QFETCH(int, columns);
    OpenColumns(columns);
    // The rows outlive the dialog's showing; what only a shown dialog can
    // tell is taken while it is up.
    TFormSetSortKey* form = nullptr;
    bool verticalBar = false;
    bool horizontalBar = true;
    bool lastRowInView = false;
    WhenModal<TFormSetSortKey>([&](TFormSetSortKey* dialog) {
      form = dialog;
      verticalBar = dialog->ScrollBox->verticalScrollBar()->isVisible();
      horizontalBar = dialog->ScrollBox->horizontalScrollBar()->isVisible();
      dialog->ScrollBox->verticalScrollBar()->setValue(dialog->ScrollBox->verticalScrollBar()->maximum());
      const QRect lastRow = KeyCombo(dialog, columns - 1)->parentWidget()->geometry();
      const QPoint lastBottom = dialog->ScrollContent()->mapTo(dialog->ScrollBox->viewport(), lastRow.bottomLeft());
      lastRowInView = lastBottom.y() < dialog->ScrollBox->viewport()->height();
      dialog->BtnCancel->click();
    });
    Click(FWindow->BtnSort);

    QVERIFY(form != nullptr);
    QCOMPARE(verticalBar, columns > 12);
    QVERIFY(!horizontalBar);
    QVERIFY(lastRowInView);
    for (int row = 0; row < columns; ++row) {
      QWidget* panel = KeyCombo(form, row)->parentWidget();
      QCOMPARE(panel->geometry().topLeft(), QPoint(0, 8 + 28 * row));
      QVERIFY(panel->height() <= 28);
      for (QWidget* control :
           {static_cast<QWidget*>(KeyCombo(form, row)), static_cast<QWidget*>(AscButton(form, row)),
            static_cast<QWidget*>(DescButton(form, row)), static_cast<QWidget*>(KindCombo(form, row))}) {
        QVERIFY2(panel->rect().contains(control->geometry()), qPrintable(control->objectName()));
        QVERIFY2(control->height() >= control->sizeHint().height(), qPrintable(control->objectName()));
      }
      QCOMPARE(KeyCombo(form, row)->x(), 14);
      QCOMPARE(AscButton(form, row)->x(), 120);
      QCOMPARE(DescButton(form, row)->x(), 165);
      QVERIFY(AscButton(form, row)->geometry().right() < DescButton(form, row)->x());
      QVERIFY(AscButton(form, row)->width() >= AscButton(form, row)->sizeHint().width());
      QVERIFY(DescButton(form, row)->geometry().right() < KindCombo(form, row)->x());
    }
  }

  // The wheel over a combo box without the focus leaves the keys alone and
  // passes the wheel on to the scrolling area; with the focus it steps
  // through the columns.
  void wheelOverAnUnfocusedComboIsPassedOn() {
    Open(File("people.txt"));
    bool passedOn = false;
    int indexAfterWheel = -2;
    int indexWithFocus = -2;
    WhenModal<TFormSetSortKey>([&](TFormSetSortKey* dialog) {
      QComboBox* combo = KeyCombo(dialog, 1);
      const auto turn = [combo] {
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        return !wheel.isAccepted();
      };
      QApplication::setActiveWindow(dialog);
      dialog->BtnOK->setFocus();
      combo->setCurrentIndex(1);
      passedOn = turn();
      indexAfterWheel = combo->currentIndex();
      combo->setFocus();
      turn();
      indexWithFocus = combo->currentIndex();
      dialog->BtnCancel->click();
    });
    Click(FWindow->BtnSort);
    QVERIFY(passedOn);
    QCOMPARE(indexAfterWheel, 1);
    QCOMPARE(indexWithFocus, 2);
  }

  void saveWritesTheFileAndShowsIt() {
    Open(File("people.txt"));
    Sort([](TFormSetSortKey* dialog) { KeyCombo(dialog, 0)->setCurrentIndex(3); });
    QString proposed;
    WhenModal<QFileDialog>([&proposed, this](QFileDialog* dialog) {
      proposed = dialog->selectedFiles().value(0);
      TypePath(dialog, File("out.txt"));
      static_cast<QDialog*>(dialog)->accept();
    });
    Click(FWindow->BtnSave);

    QCOMPARE(proposed, QString::fromStdString(File("people_sort.txt")));
    QCOMPARE(ReadFile(File("out.txt")),
             std::string("bob;上海;24\nAlice;上海;35\nalice;广州;37\n张伟;北京;41\n李娜;北京;47\n"));
    QCOMPARE(FViewed, std::vector<std::string>{File("out.txt")});
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  void aFailedSaveShowsAMessageAndNoViewer() {
    Open(File("people.txt"));
    const std::string target = File("no-such-folder") + "/out.txt";
    QString message;
    WhenModal<QFileDialog>([&message, target](QFileDialog* dialog) {
      // The dialog itself refuses a folder that does not exist, so the
      // path is handed over as if the folder vanished after choosing it.
      CatchMessage(message);
      TypePath(dialog, target);
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    Click(FWindow->BtnSave);

    QVERIFY2(message.contains(QString::fromStdString(target)), qPrintable(message));
    QVERIFY2(message.contains("文件或文件夹不存在"), qPrintable(message));
    QVERIFY(FViewed.empty());
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  void sortAndSaveWithoutADocumentDoNothing() {
    FWindow->BtnSort->click();
    FWindow->BtnSave->click();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(ButtonsEnabled(*FWindow));
    QCOMPARE(FWindow->ListView->model()->columnCount(), 0);
  }

  void cancellingTheOpenDialogChangesNothing() {
    Open(File("people.txt"));
    WhenModal<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    Click(FWindow->BtnOpen);
    QCOMPARE(FWindow->ListView->model()->rowCount(), 5);
    QCOMPARE(FWindow->Document().FileName(), File("people.txt"));
  }

  void slowWorkShowsItsProgressWhileTheListRepaints() {
    OpenManyRows();
    const QString firstCell = Cell(*FWindow, 0, 2);
    HoldWork();
    TPaintCounter paints;
    FWindow->ListView->viewport()->installEventFilter(&paints);
    QString title;
    QString phase;
    int percent = -2;
    QPoint offCentre;
    QString shownMeanwhile;
    int paintsMeanwhile = 0;
    WhenModal<TFormProgress>([&](TFormProgress* form) {
      title = form->windowTitle();
      offCentre = form->frameGeometry().center() - FWindow->frameGeometry().center();
      const int before = paints.Count;
      FWindow->ListView->viewport()->update();
      static_cast<void>(QTest::qWaitFor([&] { return paints.Count > before; }));
      paintsMeanwhile = paints.Count - before;
      shownMeanwhile = Cell(*FWindow, 0, 2);
      phase = form->LabelPhase->text();
      percent = form->ProgressBar->value();
      form->BtnCancel->click();
      FGate->Open();
    });
    SortByTwoKeys();

    QCOMPARE(title, QString("排序"));
    QVERIFY2(phase.contains("步：正在") && phase.contains("列 "), qPrintable(phase));
    QVERIFY2(percent >= 0 && percent <= 100, qPrintable(QString::number(percent)));
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    QVERIFY(paintsMeanwhile > 0);
    QCOMPARE(shownMeanwhile, firstCell);
    QVERIFY(ButtonsEnabled(*FWindow));
  }

  void cancelLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("how");
    for (const char* command : {"open", "sort", "save"}) {
      for (const char* how : {"button", "escape", "close"}) {
        QTest::newRow((std::string(command) + " " + how).c_str()) << command << how;
      }
    }
  }

  void cancelLeavesEverythingAsItWas() {
    QFETCH(QString, command);
    QFETCH(QString, how);
    OpenManyRows();
    WriteFile(File("out.txt"), "the old contents\n");
    const TRowOrder order = FWindow->Document().RowOrder();
    const std::string folder = ListFolder(FDir->Path());
    HoldWork();

    bool shown = false;
    WhenModal<TFormProgress>([this, &shown, how](TFormProgress* form) {
      shown = true;
      if (how == "button") form->BtnCancel->click();
      if (how == "escape") QTest::keyClick(form, Qt::Key_Escape);
      if (how == "close") form->close();
      FGate->Open();
    });
    if (command == "open") Open(File("many.txt"));
    if (command == "sort") SortByTwoKeys();
    if (command == "save") {
      WhenModal<QFileDialog>([this](QFileDialog* dialog) {
        // Replacing the file, as if its question had been answered yes.
        TypePath(dialog, File("out.txt"));
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
      });
      Click(FWindow->BtnSave);
    }

    QVERIFY(shown);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(ButtonsEnabled(*FWindow));
    QVERIFY(FViewed.empty());
    QCOMPARE(ReadFile(File("out.txt")), std::string("the old contents\n"));
    QCOMPARE(ListFolder(FDir->Path()), folder);
    // A cancelled open leaves the table shown, in its order, too.
    QVERIFY(FWindow->Document().RowOrder() == order);
    QCOMPARE(FWindow->ListView->model()->rowCount(), 100000);
    QCOMPARE(FWindow->StatusBar->LabelNote->text(), QString("已取消"));
  }

  void closingTheWindowDuringACommandCancelsItAndCloses() {
    OpenManyRows();
    const TRowOrder order = FWindow->Document().RowOrder();
    HoldWork();
    const TMessageWatch messages;
    WhenModal<TFormSetSortKey>([](TFormSetSortKey* dialog) {
      KeyCombo(dialog, 0)->setCurrentIndex(2);
      dialog->BtnOK->click();
    });
    QSignalSpy ended(FWindow.get(), &TFormMain::CommandEnded);
    FWindow->BtnSort->click();
    // The sort waits at its first report: the window stays until it has stopped.
    FWindow->close();
    QVERIFY(FWindow->isVisible());
    FGate->Open();
    QVERIFY(ended.wait(CommandTimeoutMs));

    QVERIFY(!FWindow->isVisible());
    QVERIFY(!messages.Shown);
    QVERIFY(FWindow->Document().RowOrder() == order);
  }

  // Each open starts with an empty name box and nothing chosen in the list.
  void theNameBoxIsEmptyAtEveryOpen() {
    Open(File("people.txt"));
    QString shown = "?";
    QStringList chosen = {"?"};
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      shown = NameBox(dialog)->text();
      chosen =
          dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"))->selectionModel()->selectedRows().isEmpty()
              ? QStringList()
              : QStringList{"a selection"};
      static_cast<QDialog*>(dialog)->reject();
    });
    Click(FWindow->BtnOpen);
    QCOMPARE(shown, QString());
    QCOMPARE(chosen, QStringList());
  }

  // A typed name opens as it stands when such a file exists; otherwise the
  // text suffix is added.
  void typedNamesOpenAsTypedOrWithTheSuffix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no extension, exists") << "list"
                                          << "list";
    QTest::newRow("no extension, only with suffix") << "notes"
                                                    << "notes.txt";
    QTest::newRow("other extension") << "table.csv"
                                     << "table.csv";
    QTest::newRow("with suffix") << "people.txt"
                                 << "people.txt";
  }

  void typedNamesOpenAsTypedOrWithTheSuffix() {
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    for (const char* name : {"list", "notes.txt", "table.csv"}) WriteFile(File(name), "b;2\na;1\n");
    FWindow->OpenDialog->setDirectory(QString::fromStdString(File("")));
    WhenModal<QFileDialog>([typed](QFileDialog* dialog) {
      NameBox(dialog)->setText(typed);
      static_cast<QDialog*>(dialog)->accept();
    });
    Click(FWindow->BtnOpen);
    QCOMPARE(QString::fromStdString(FWindow->Document().FileName()),
             QString::fromStdString(File(opened.toStdString())));
    QVERIFY(FWindow->Document().RowCount() > 0);
  }

  // A typed pattern lists the files it matches and keeps the dialog open.
  void aTypedPatternListsMatchingFiles() {
    bool stayedOpen = false;
    QStringList filters;
    QString nameBox = "?";
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      NameBox(dialog)->setText("*");
      static_cast<QDialog*>(dialog)->accept();
      stayedOpen = dialog->isVisible();
      filters = dialog->findChild<QFileSystemModel*>()->nameFilters();
      nameBox = NameBox(dialog)->text();
      static_cast<QDialog*>(dialog)->reject();
    });
    Click(FWindow->BtnOpen);
    QVERIFY(stayedOpen);
    QCOMPARE(filters, QStringList{"*"});
    QCOMPARE(nameBox, QString());
    QCOMPARE(FWindow->Document().RowCount(), 0);
  }

  // Qt's own texts that its Chinese translation lacks come from the
  // program's, and the file list's size and type columns have room.
  void fileDialogTextsAreChineseAndFit() {
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
             QString("文件夹"));
    auto* view = FWindow->OpenDialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    const QFontMetrics metrics(view->font());
    const QString textType = QMimeDatabase().mimeTypeForName("text/plain").comment();
    QVERIFY(view->header()->sectionSize(2) > metrics.horizontalAdvance(textType));
    QVERIFY(view->header()->sectionSize(1) > metrics.horizontalAdvance(QLocale::system().formattedDataSize(999999999)));
  }

  // A dialog that the window manager minimises puts itself back, so that it
  // cannot hide the program behind it: the program's own and Qt's own, such
  // as the save dialog's question before replacing a file.
  void dialogsDoNotStayMinimised() {
    Open(File("people.txt"));
    const auto comesBack = [](QWidget* dialog) {
      dialog->setWindowState(Qt::WindowMinimized);
      return QTest::qWaitFor([dialog] { return !dialog->isMinimized(); });
    };
    bool sortDialogCameBack = false;
    WhenModal<TFormSetSortKey>([&](TFormSetSortKey* dialog) {
      sortDialogCameBack = comesBack(dialog);
      dialog->BtnCancel->click();
    });
    Click(FWindow->BtnSort);

    bool questionCameBack = false;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
      WhenModal<QMessageBox>([&](QMessageBox* box) {
        questionCameBack = comesBack(box);
        box->reject();
      });
      TypePath(dialog, File("people.txt"));
      static_cast<QDialog*>(dialog)->accept();
      static_cast<QDialog*>(dialog)->reject();
    });
    Click(FWindow->BtnSave);

    QVERIFY(sortDialogCameBack);
    QVERIFY(questionCameBack);
    QVERIFY(FViewed.empty());
  }

  // Clicks the header of `column` (from 1), with Shift or not, and waits
  // for the sort it starts.
  void ClickHeader(int column, bool shift) {
    QHeaderView* header = FWindow->ListView->horizontalHeader();
    const int x = header->sectionViewportPosition(column - 1) + header->sectionSize(column - 1) / 2;
    UntilEnded([header, x, shift] {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                        QPoint(x, header->height() / 2));
    });
  }

  // Ctrl+Z in the list, as the window has it after a command's dialog.
  void PressUndo() {
    QApplication::setActiveWindow(FWindow.get());
    FWindow->ListView->setFocus();
    PressKeys({"Ctrl+Z"});
  }

  QString HeaderText(int column) const {
    return FWindow->ListView->model()->headerData(column - 1, Qt::Horizontal).toString();
  }

  // A click on a header sorts by its column, a second one the other way;
  // Shift+click adds a key or turns one; each key's kind and the sort order
  // are the ones the sort-key dialog last had. The saved file is what
  // lorvane-sort writes for the same keys.
  void headerClicksSortAsTheCommandLine_data() {
    QTest::addColumn<QStringList>("dialogKeys");  // a sort-key dialog's keys first, with the header row
    QTest::addColumn<QStringList>("clicks");      // "COL" or "shift COL"
    QTest::addColumn<QStringList>("keys");        // lorvane-sort's -k for the same order
    QTest::addColumn<QStringList>("headers");     // the three columns' header texts
    QTest::newRow("a click") << QStringList{} << QStringList{"2"} << QStringList{"2"} << QStringList{"1", "2 ▲", "3"};
    QTest::newRow("the same column again")
        << QStringList{} << QStringList{"2", "2"} << QStringList{"2:desc"} << QStringList{"1", "2 ▼", "3"};
    QTest::newRow("Shift adds a key") << QStringList{} << QStringList{"2", "shift 1"} << QStringList{"2", "1:name"}
                                      << QStringList{"1 ▲2", "2 ▲1", "3"};
    QTest::newRow("Shift turns a key") << QStringList{} << QStringList{"2", "shift 1", "shift 1"}
                                       << QStringList{"2", "1:desc:name"} << QStringList{"1 ▼2", "2 ▲1", "3"};
    QTest::newRow("a click after several keys sorts by one")
        << QStringList{} << QStringList{"2", "shift 1", "1"} << QStringList{"1:name"} << QStringList{"1 ▲", "2", "3"};
    QTest::newRow("the dialog's kind and header row")
        << QStringList{"3:num"} << QStringList{"3"} << QStringList{"3:desc:num"}
        << QStringList{"1（姓名）", "2（城市）", "3（编号） ▼"};
    QTest::newRow("a kind kept for a later click")
        << QStringList{"3:num"} << QStringList{"2", "shift 3"} << QStringList{"2", "3:num"}
        << QStringList{"1（姓名）", "2（城市） ▲1", "3（编号） ▲2"};
    QTest::newRow("numbers by value") << QStringList{} << QStringList{"3"} << QStringList{"3:num"}
                                      << QStringList{"1", "2", "3 ▲"};
    QTest::newRow("numbers as the dialog's text") << QStringList{"3"} << QStringList{"2", "3"} << QStringList{"3"}
                                                  << QStringList{"1（姓名）", "2（城市）", "3（编号） ▲"};
  }

  void headerClicksSortAsTheCommandLine() {
    QFETCH(QStringList, dialogKeys);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, headers);
    // Names whose order as names is not their order as text.
    WriteFile(File("cities.csv"),
              "姓名,城市,编号\n曾国藩,北京,995\n高富,上海,9\n陈明,广州,89\n单雄信,北京,885\n高大富,上海,10\n"
              "董明,广州,994\n");
    Open(File("cities.csv"));
    const bool header = !dialogKeys.isEmpty();
    if (header) {
      Sort([&](TFormSetSortKey* dialog) {
        for (int row = 0; row < dialogKeys.size(); ++row) ChooseKey(dialog, row, dialogKeys[row]);
        dialog->HeaderCheck->setChecked(true);
        dialog->OrderCombo->setCurrentIndex(3);
      });
    }
    for (const QString& click : clicks) ClickHeader(click.split(' ').last().toInt(), click.startsWith("shift"));
    QCOMPARE((QStringList{HeaderText(1), HeaderText(2), HeaderText(3)}), headers);

    std::vector<std::string> arguments = {"-t", ",", "-o", "-"};
    for (const QString& key : keys) arguments.insert(arguments.end(), {"-k", key.toStdString()});
    if (header) arguments.insert(arguments.end(), {"--header", "--collation=zh-u-co-stroke"});
    arguments.push_back("cities.csv");
    const TRun cli = RunCli(*FDir, arguments);
    QCOMPARE(cli.Exit, 0);
    QCOMPARE(SaveAs("saved.csv"), cli.Out);
  }

  // A sort order ICU does not know (a setting from elsewhere, or the
  // locale's) sorts in the neutral order and says so above the list, until
  // a sort in a known order.
  void anUnknownSortOrderIsSaid() {
    WriteFile(File("names.txt"), "b\nB\na\n");
    Open(File("names.txt"));
    SaveCollation(QStringLiteral("xx-u-co-nothing"));
    ClickHeader(1, false);
    QCOMPARE(ShownNotices(), QStringList({"不认识排序规则“xx-u-co-nothing”，已按通用顺序排序。"}));
    QCOMPARE(Column(*FWindow, 0), QStringList({"a", "b", "B"}));

    SaveCollation(QString());
    ClickHeader(1, false);
    QCOMPARE(ShownNotices(), QStringList());
  }

  // Ctrl+Z takes the last sort back, keys and header row too, once; 恢复原始顺序
  // brings the file's order back, and Ctrl+Z takes that back as well. The
  // row numbers are the rows' lines in the file throughout.
  void undoAndTheFilesOrder() {
    WriteFile(File("cities.txt"), "姓名;编号\n赵;995\n李;9\n明;89\n");
    Open(File("cities.txt"));
    const auto rowNumbers = [this] {
      QStringList numbers;
      for (int row = 0; row < 4; ++row) {
        numbers << FWindow->ListView->model()->headerData(row, Qt::Vertical).toString();
      }
      return numbers;
    };
    QVERIFY(!FWindow->BtnUndo->isEnabled());
    QVERIFY(!FWindow->BtnRestore->isEnabled());
    QCOMPARE(rowNumbers(), QStringList({"1", "2", "3", "4"}));
    Sort([](TFormSetSortKey* dialog) {
      ChooseKey(dialog, 0, "2:num");
      dialog->HeaderCheck->setChecked(true);
    });
    ClickHeader(2, false);
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "赵", "明", "李"}));
    QCOMPARE(rowNumbers(), QStringList({"1", "2", "4", "3"}));
    QVERIFY(FWindow->BtnUndo->isEnabled() && FWindow->BtnRestore->isEnabled());

    PressUndo();
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "李", "明", "赵"}));
    QCOMPARE(HeaderText(2), QString("2（编号） ▲"));
    QVERIFY(!FWindow->BtnUndo->isEnabled());
    PressUndo();
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "李", "明", "赵"}));

    FWindow->BtnRestore->click();
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "赵", "李", "明"}));
    QCOMPARE(rowNumbers(), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(HeaderText(2), QString("2（编号）"));
    QVERIFY(!FWindow->BtnRestore->isEnabled());
    QCOMPARE(SaveAs("restored.txt"), ReadFile(File("cities.txt")));
    PressUndo();
    QCOMPARE(Column(*FWindow, 0), QStringList({"姓名", "李", "明", "赵"}));

    // A new load has nothing to undo; undoing the sort that set the header
    // row takes the header row back too (in a file of its own: the same file
    // keeps its header row while the program runs).
    WriteFile(File("copy.txt"), ReadFile(File("cities.txt")));
    Open(File("copy.txt"));
    QVERIFY(!FWindow->BtnUndo->isEnabled() && !FWindow->BtnRestore->isEnabled());
    Sort([](TFormSetSortKey* dialog) { dialog->HeaderCheck->setChecked(true); });
    QVERIFY(FWindow->Document().HasHeaderRow());
    PressUndo();
    QVERIFY(!FWindow->Document().HasHeaderRow());
    QCOMPARE(HeaderText(1), QString("1"));
  }

  // The row numbers' column is as wide as the largest number, whichever
  // rows are in view.
  void rowNumbersFitTheirColumn() {
    OpenManyRows();
    QHeaderView* numbers = FWindow->ListView->verticalHeader();
    QVERIFY(numbers->isVisible());
    QVERIFY(numbers->width() >= numbers->fontMetrics().horizontalAdvance("100000"));
  }

  // Sort and Save before any file say what they need.
  void commandsWithoutAFileSayOpenFirst() {
    for (QPushButton* button : {FWindow->BtnSort, FWindow->BtnSave}) {
      FWindow->StatusBar->ShowNote(QString());
      button->click();
      QCOMPARE(FWindow->StatusBar->LabelNote->text(), QString("请先打开文件"));
      QVERIFY(ButtonsEnabled(*FWindow));
    }
  }

  // A first row unlike the rows below it is offered as the header row; the
  // choice holds for that file while the program runs.
  void aHeaderRowIsOfferedWhereTheFirstRowDiffers_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("offered");
    QTest::newRow("text over numbers") << QByteArray("名称;数量\n苹果;3\n梨;12\n桃;7\n") << true;
    QTest::newRow("text over dates") << QByteArray("名称;日期\na;2024-01-02\nb;2024/3/5\nc;2023年1月2日\n") << true;
    QTest::newRow("a name over repeated values") << QByteArray("id;city\nx;北京\ny;上海\nz;北京\nw;上海\n") << true;
    QTest::newRow("a title of names") << QByteArray("姓名;成绩\n张伟;87\n李娜;92\n王芳;78\n") << true;
    QTest::newRow("Latin names over Chinese texts")
        << QByteArray("code,name\n11,\"北京市\"\n12,\"天津市\"\n13,\"河北省\"\n") << true;
    QTest::newRow("rows alike") << QByteArray("a;1\nb;2\nc;3\n") << false;
    // Data that a first row of titles would resemble in one column only.
    QTest::newRow("a city no row repeats, beside a repeated value")
        << QByteArray("张伟;广州;男\n李娜;北京;女\n王芳;北京;女\n刘洋;上海;男\n陈静;上海;女\n杨磊;北京;男\n") << false;
    QTest::newRow("a text among scores, beside names")
        << QByteArray("张伟;缺考\n李娜;87\n王芳;92\n刘洋;78\n陈静;85\n") << false;
  }

  void aHeaderRowIsOfferedWhereTheFirstRowDiffers() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, offered);
    WriteFile(File("in.txt"), bytes.toStdString());
    Open(File("in.txt"));
    QCOMPARE(FWindow->HeaderBar->isVisibleTo(FWindow.get()), offered);
    if (!offered) return;
    QCOMPARE(FWindow->HeaderBar->findChild<QLabel*>()->text(), QString("第一行似乎是标题。"));
    auto* use = FWindow->HeaderBar->findChild<QPushButton*>();
    QCOMPARE(use->text(), QString("作为标题"));
    use->click();
    QVERIFY(FWindow->Document().HasHeaderRow());
    QVERIFY(!FWindow->HeaderBar->isVisibleTo(FWindow.get()));

    Open(File("people.txt"));
    QVERIFY(!FWindow->Document().HasHeaderRow());
    Open(File("in.txt"));
    QVERIFY(FWindow->Document().HasHeaderRow());
    QVERIFY(!FWindow->HeaderBar->isVisibleTo(FWindow.get()));
  }

  // One bar offers the header row, in its place between the buttons and
  // the list, for the file loaded now: a sort leaves it so, and an offer
  // not taken goes with its file.
  void theHeaderRowOfferIsTheLoadedFiles() {
    WriteFile(File("scores.txt"), "姓名;成绩\n张伟;87\n李娜;92\n");
    WriteFile(File("marks.txt"), "姓名;成绩\n王芳;78\n刘洋;85\n");
    WriteFile(File("names.txt"), "张伟\n李娜\n王芳\n");
    const auto offers = [this] {
      int shown = 0;
      for (const TNoticeBar* bar : FWindow->findChildren<TNoticeBar*>()) {
        shown += bar->isVisibleTo(FWindow.get()) && bar->findChild<QLabel*>()->text() == "第一行似乎是标题。" ? 1 : 0;
      }
      return shown;
    };
    Open(File("scores.txt"));
    QCOMPARE(offers(), 1);
    ClickHeader(2, false);
    Open(File("names.txt"));
    QCOMPARE(offers(), 0);

    Open(File("marks.txt"));
    QCOMPARE(offers(), 1);
    TNoticeBar* bar = FWindow->HeaderBar;
    QVERIFY(bar->isVisibleTo(FWindow.get()));
    QVERIFY(bar->geometry().top() >= FWindow->PanelTop->geometry().bottom());
    QVERIFY(bar->geometry().bottom() < FWindow->ListView->geometry().top());
    bar->findChild<QPushButton*>(QStringLiteral("NoticeAction"))->click();
    QVERIFY(FWindow->Document().HasHeaderRow());
    QCOMPARE(offers(), 0);
  }

  // A header too narrow for its text shortens the title, never the
  // column's number, its key's arrow or its rank.
  void narrowHeadersKeepTheirKeyMarks() {
    // Keeps the texts of the headers as they are drawn.
    class TRecordingStyle final : public QProxyStyle {
     public:
      mutable QStringList Drawn;
      void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == CE_Header) Drawn << static_cast<const QStyleOptionHeader*>(option)->text;
        QProxyStyle::drawControl(element, option, painter, widget);
      }
    };
    WriteFile(File("dynasties.txt"),
              "朝代名称很长很长;开始年份很长很长;结束年份很长很长\n唐;618;907\n宋;960;1279\n元;1271;1368\n");
    Open(File("dynasties.txt"));
    Sort([](TFormSetSortKey* dialog) {
      dialog->HeaderCheck->setChecked(true);
      KeyCombo(dialog, 0)->setCurrentIndex(3);
      DescButton(dialog, 0)->click();
      KeyCombo(dialog, 1)->setCurrentIndex(1);
      KeyCombo(dialog, 2)->setCurrentIndex(2);
    });
    QHeaderView* header = FWindow->ListView->horizontalHeader();
    auto* style = new TRecordingStyle;
    style->setParent(header);
    header->setStyle(style);
    for (int column = 0; column < 3; ++column) header->resizeSection(column, 70);
    header->grab();
    QStringList drawn = style->Drawn.mid(style->Drawn.size() - 3);
    drawn.sort();
    QCOMPARE(drawn.size(), 3);
    const QStringList ends = {"▲2", "▲3", "▼1"};
    for (int column = 0; column < 3; ++column) {
      QVERIFY2(drawn[column].startsWith(QString::number(column + 1) + "（"), qPrintable(drawn[column]));
      QVERIFY2(drawn[column].contains("…"), qPrintable(drawn[column]));
      QVERIFY2(drawn[column].endsWith(ends[column]), qPrintable(drawn[column]));
    }
  }

  // The column chooser shows its longest choice whole once the header row
  // names the columns.
  void theColumnChooserFitsTheTitles() {
    WriteFile(File("names.txt"), "编号;中文名;英文名称（全拼）\n1;张伟;Zhang Wei\n2;李娜;Li Na\n");
    Open(File("names.txt"));
    int width = 0;
    int needed = 0;
    Sort([&](TFormSetSortKey* dialog) {
      dialog->HeaderCheck->setChecked(true);
      QComboBox* combo = KeyCombo(dialog, 0);
      combo->setCurrentIndex(3);
      width = combo->width();
      needed = combo->sizeHint().width();
    });
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
  }

  // Find is blind to case and width, as 忽略大小写和全半角 is, and selects
  // the cell found alone: two in one row are two places.
  void findIgnoresWidthAndSelectsTheCell() {
    WriteFile(File("names.txt"), "1;alice;bob\n2;frank;FRANK\n3;x;y\n");
    Open(File("names.txt"));
    FWindow->FindBar->Open();
    FWindow->FindBar->EditFind->setText("Ｆｒａｎｋ");
    QTRY_COMPARE_WITH_TIMEOUT(FWindow->FindBar->LabelFound->text(), QString("第 1 个，共 2 个"), CommandTimeoutMs);
    QAbstractItemModel* model = FWindow->ListView->model();
    QCOMPARE(FWindow->ListView->selectionModel()->selectedIndexes(), QModelIndexList{model->index(1, 1)});
    FWindow->FindBar->BtnFindNext->click();
    QCOMPARE(FWindow->FindBar->LabelFound->text(), QString("第 2 个，共 2 个"));
    QCOMPARE(FWindow->ListView->selectionModel()->selectedIndexes(), QModelIndexList{model->index(1, 2)});
  }

  // A column that 数字 reads whole is right-aligned: 万, full-width digits
  // and thousands separators too; text stays on the left.
  void numberColumnsAreRightAligned_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("right");
    QTest::newRow("万") << QByteArray("a;1.2万\nb;3万\nc;15\n") << true;
    QTest::newRow("full-width digits") << QByteArray("a;１２３\nb;４５\n") << true;
    QTest::newRow("thousands separators") << QByteArray("a;1,234.50\nb;12.00\n") << true;
    QTest::newRow("text") << QByteArray("a;x1\nb;y2\n") << false;
    QTest::newRow("text after a number") << QByteArray("a;1 Main St\nb;22 High St\n") << false;
  }

  void numberColumnsAreRightAligned() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, right);
    WriteFile(File("in.txt"), bytes.toStdString());
    Open(File("in.txt"));
    const auto alignment = FWindow->ListView->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    QCOMPARE(bool(alignment & Qt::AlignRight), right);
  }

  // Each column's kind is guessed from its fields and its title: a click on
  // its header sorts by it, and a row of the sort-key dialog starts at it,
  // the preset row and a row where the column is chosen. The sort is
  // lorvane-sort's with that kind.
  void aColumnsKindIsGuessedFromItsFieldsAndTitle_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");  // of column 2, as -k names it
    QTest::addColumn<QString>("caption");
    QTest::newRow("numbers") << QByteArray("a;100\nb;1,234.50\nc;50\nd;-3\n") << "num"
                             << "数字";
    QTest::newRow("dates year first") << QByteArray("a;2024-03-05\nb;2023年12月1日\nc;2024/1/5\n") << "date"
                                      << "日期";
    QTest::newRow("dates day or month first") << QByteArray("a;05/03/2024\nb;04/03/2024\nc;06/01/2024\n") << "text"
                                              << "文本";
    QTest::newRow("names by the title") << QByteArray("学号;学生姓名\n1;曾国藩\n2;高富\n3;陈明\n") << "name"
                                        << "姓名";
    QTest::newRow("numbers and a text") << QByteArray("a;87\nb;缺考\nc;100\n") << "text"
                                        << "文本";
  }

  void aColumnsKindIsGuessedFromItsFieldsAndTitle() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    WriteFile(File("in.txt"), bytes.toStdString());
    Open(File("in.txt"));
    ClickHeader(2, false);
    const TRun cli = RunCli(*FDir, {"-o", "-", "-k", "2:" + kind.toStdString(), "in.txt"});
    QCOMPARE(cli.Exit, 0);
    QCOMPARE(SaveAs("clicked.txt"), cli.Out);

    // Column 2 first, then column 1 chosen in the preset row and column 2
    // in the next.
    QStringList captions;
    LeaveWithoutOK<TFormSetSortKey>(FWindow->BtnSort, false, [&captions](TFormSetSortKey* dialog) {
      KeyCombo(dialog, 0)->setCurrentIndex(2);
      captions << KindCombo(dialog, 0)->currentText();
      KeyCombo(dialog, 0)->setCurrentIndex(1);
      KeyCombo(dialog, 1)->setCurrentIndex(2);
      captions << KindCombo(dialog, 1)->currentText();
    });
    QCOMPARE(captions, QStringList({caption, caption}));
  }

  // Ctrl+F opens the find bar; what is typed is found whatever its case, the
  // first cell from the current one on is selected and in view; Enter and F3
  // go on, Shift+F3 goes back, both round the ends.
  void theFindBarGoesFromCellToCell() {
    OpenManyRows();
    QApplication::setActiveWindow(FWindow.get());
    FWindow->ListView->setFocus();
    QVERIFY(!FWindow->FindBar->isVisible());
    PressKeys({"Ctrl+F"});
    QVERIFY(FWindow->FindBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), FWindow->FindBar->EditFind);
    TListView* list = FWindow->ListView;
    const auto current = [list] {
      return QString("%1 %2")
          .arg(list->model()->index(list->currentIndex().row(), 2).data().toString())
          .arg(list->currentIndex().column() + 1);
    };
    QLabel* found = FWindow->FindBar->LabelFound;

    QTest::keyClicks(FWindow->FindBar->EditFind, "99999");
    QTRY_COMPARE_WITH_TIMEOUT(found->text(), QString("第 1 个，共 1 个"), CommandTimeoutMs);
    QCOMPARE(current(), QString("99999 3"));
    QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));

    FWindow->FindBar->EditFind->clear();
    QTest::keyClicks(FWindow->FindBar->EditFind, "CITY36");
    QTRY_COMPARE_WITH_TIMEOUT(found->text(), QString("第 1 个，共 2,702 个"), CommandTimeoutMs);
    const QString first = current();
    PressKeys({"Return"});
    QCOMPARE(found->text(), QString("第 2 个，共 2,702 个"));
    PressKeys({"F3"});
    QCOMPARE(found->text(), QString("第 3 个，共 2,702 个"));
    PressKeys({"Shift+F3", "Shift+F3"});
    QCOMPARE(found->text(), QString("第 1 个，共 2,702 个"));
    QCOMPARE(current(), first);
    PressKeys({"Shift+F3"});
    QCOMPARE(found->text(), QString("第 2,702 个，共 2,702 个"));

    QTest::keyClicks(FWindow->FindBar->EditFind, "x");
    QTRY_COMPARE_WITH_TIMEOUT(found->text(), QString("没有找到"), CommandTimeoutMs);

    // A sort while the bar is open counts again; Escape closes the bar.
    FWindow->FindBar->EditFind->setText("city36");
    QTRY_COMPARE_WITH_TIMEOUT(found->text(), QString("第 2,702 个，共 2,702 个"), CommandTimeoutMs);
    SortByTwoKeys();
    QTRY_VERIFY_WITH_TIMEOUT(found->text().endsWith("共 2,702 个"), CommandTimeoutMs);
    QApplication::setActiveWindow(FWindow.get());
    FWindow->FindBar->EditFind->setFocus();
    PressKeys({"Escape"});
    QVERIFY(!FWindow->FindBar->isVisible());
  }

  // Tab goes from the list to every bar's buttons and round to the list.
  void tabReachesEveryBarsButtons() {
    WriteFile(File("prices.csv"), "name,price\n\"Widget, large\",12\nApple,3\n");
    Open(File("prices.csv"));
    QApplication::setActiveWindow(FWindow.get());
    FWindow->ListView->setFocus();
    PressKeys({"Ctrl+F"});
    FWindow->ListView->setFocus();
    QStringList visited;
    for (int step = 0; step < 30; ++step) {
      PressKeys({"Tab"});
      if (QApplication::focusWidget() == FWindow->ListView) break;
      visited << QApplication::focusWidget()->objectName();
    }
    for (const char* name : {"EditFind", "BtnFindPrevious", "BtnFindNext", "BtnFindClose", "NoticeAction",
                             "NoticeClose", "BtnSpit", "BtnOpen", "BtnSort", "BtnSave", "ViewerCheck"}) {
      QVERIFY2(visited.contains(name), qPrintable(visited.join(' ')));
    }
    QCOMPARE(QApplication::focusWidget(), FWindow->ListView);
  }

  // A header row looks like one; numbers stand at the right of their cells.
  void theHeaderRowIsBoldAndNumbersStandRight() {
    WriteFile(File("cities.txt"), "姓名;编号;金额\n赵;995;1,200.50\n李;9;-3\n明;;7%\n");
    Open(File("cities.txt"));
    QAbstractItemModel* model = FWindow->ListView->model();
    const auto alignment = [model](int column) {
      return model->index(1, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(0), Qt::AlignLeft);
    QCOMPARE(alignment(1), Qt::AlignRight);
    QCOMPARE(alignment(2), Qt::AlignRight);
    QVERIFY(!model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    Sort([](TFormSetSortKey* dialog) { dialog->HeaderCheck->setChecked(true); });
    QVERIFY(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
  }

  // Enter in the progress window leaves the work running.
  void enterDoesNotCancelTheWork() {
    OpenManyRows();
    HoldWork();
    bool runningAfterEnter = false;
    QString phase;
    WhenModal<TFormProgress>([&](TFormProgress* form) {
      QApplication::setActiveWindow(form);
      QTest::keyClick(form, Qt::Key_Return);
      QTest::keyClick(form->BtnCancel, Qt::Key_Enter);
      runningAfterEnter = form->BtnCancel->isEnabled() && form->isVisible();
      phase = form->LabelPhase->text();
      FGate->Open();
    });
    SortByTwoKeys();
    QVERIFY(runningAfterEnter);
    QVERIFY2(phase.startsWith("第 1 步，共 4 步：正在"), qPrintable(phase));
    QCOMPARE(Column(*FWindow, 1).constFirst(), QString("city0"));
  }

  // The window is never too narrow for its buttons, and the status bar then
  // still names the file.
  void theSmallestWindowShowsEveryButtonAndTheFileName() {
    Open(File("people.txt"));
    FWindow->resize(100, 300);
    QApplication::processEvents();
    for (QWidget* control : std::initializer_list<QWidget*>{FWindow->BtnSave, FWindow->BtnUndo, FWindow->BtnRestore,
                                                            FWindow->ViewerCheck}) {
      QVERIFY2(control->geometry().right() < FWindow->width(), qPrintable(control->objectName()));
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{FWindow->BtnUndo, FWindow->BtnRestore, FWindow->ViewerCheck}) {
      QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->objectName()));
    }
    QLabel* file = FWindow->StatusBar->LabelFile;
    QVERIFY(file->isVisible());
    QVERIFY(file->width() >= file->sizeHint().width());
    QCOMPARE(file->toolTip(), QString::fromStdString(File("people.txt")));
  }

  // The save dialog lists files like the one it proposes.
  void theSaveFilterFollowsTheProposedName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::newRow("txt") << "in.txt"
                         << "文本文件(*.txt)";
    QTest::newRow("csv") << "in.csv"
                         << "CSV 文件(*.csv)";
    QTest::newRow("tab") << "in.tab"
                         << "制表符分隔(*.tsv *.tab)";
    QTest::newRow("other") << "in.dat"
                           << "所有文件(*)";
  }

  void theSaveFilterFollowsTheProposedName() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    WriteFile(File(name.toStdString()), "b;1\na;2\n");
    Open(File(name.toStdString()));
    QString chosen;
    WhenModal<QFileDialog>([&chosen](QFileDialog* dialog) {
      chosen = dialog->selectedNameFilter();
      dialog->reject();
    });
    Click(FWindow->BtnSave);
    QCOMPARE(chosen, filter);
  }

  // The viewer gets the saved path as one argument, whatever it holds; one
  // that fails is named in the status bar; the check box turns it off.
  void theViewerShowsTheSavedFileOrSaysItFailed() {
    const std::string record = File("viewer-args");
    WriteFile(File("xdg-open"),
              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record + "\"\nexit \"${VIEWER_EXIT:-0}\"\n");
    QVERIFY(::chmod(File("xdg-open").c_str(), 0755) == 0);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(FDir->Path()) + ":" + oldPath);
    FWindow = std::make_unique<TFormMain>();
    FWindow->show();
    Open(File("people.txt"));

    const std::string odd = "it's a list; rm -rf x $(id).txt";
    SaveAs(odd);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(record), "1|" + File(odd), CommandTimeoutMs);
    QVERIFY(FWindow->StatusBar->LabelSaved->text().startsWith("已保存到："));

    qputenv("VIEWER_EXIT", "3");
    SaveAs("out.txt");
    QTRY_COMPARE_WITH_TIMEOUT(FWindow->StatusBar->LabelSaved->text(),
                              "无法打开查看程序（xdg-open）显示“" + QString::fromStdString(File("out.txt")) + "”",
                              CommandTimeoutMs);
    qunsetenv("VIEWER_EXIT");

    ::unlink(record.c_str());
    FWindow->ViewerCheck->click();
    SaveAs("quiet.txt");
    QTest::qWait(300);
    QVERIFY(!QFile::exists(QString::fromStdString(record)));
    qputenv("PATH", oldPath);
    // The choice holds for the next run.
    QVERIFY(!TFormMain().ViewerCheck->isChecked());
  }

  // A character that the file's encoding does not write as one byte is
  // refused in 其它 with a word why.
  void aSeparatorOfMoreThanOneByteIsRefusedWithAWord() {
    TFormSetSplit split(FWindow.get(), TCodePage("UTF-8"));
    split.show();
    QApplication::setActiveWindow(&split);
    split.RBtnOther->click();
    split.EditSplit->clear();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString("，"));
    QApplication::sendEvent(split.EditSplit, &typed);
    QCOMPARE(split.EditSplit->text(), QString());
    QCOMPARE(QToolTip::text(), QString("“，”在 UTF-8 编码中不是单字节字符，不能用作分隔符。"));
    split.close();
  }

  void screenshots() {
    Open(File("people.txt"));
    FWindow->resize(783, 540);
    QApplication::processEvents();
    QVERIFY(FWindow->grab().save(QStringLiteral(LORVANE_SCREENSHOT_DIR "/main-window.png")));

    // The smallest window, with two keys in the header and the find bar open.
    ClickHeader(2, false);
    ClickHeader(3, true);
    FWindow->FindBar->Open();
    FWindow->FindBar->EditFind->setText("北京");
    QTRY_VERIFY_WITH_TIMEOUT(FWindow->FindBar->LabelFound->text().startsWith("第"), CommandTimeoutMs);
    FWindow->resize(FWindow->minimumWidth(), 300);
    QApplication::processEvents();
    QVERIFY(FWindow->grab().save(QStringLiteral(LORVANE_SCREENSHOT_DIR "/main-window-smallest.png")));

    TFormSetSplit split(FWindow.get(), TCodePage("UTF-8"));
    split.show();
    QVERIFY(split.grab().save(QStringLiteral(LORVANE_SCREENSHOT_DIR "/separator-dialog.png")));
    split.close();

    bool saved = false;
    WhenModal<TFormSetSortKey>([&saved](TFormSetSortKey* dialog) {
      KeyCombo(dialog, 1)->setCurrentIndex(3);
      DescButton(dialog, 1)->click();
      saved = dialog->grab().save(QStringLiteral(LORVANE_SCREENSHOT_DIR "/sort-key-dialog.png"));
      dialog->BtnCancel->click();
    });
    Click(FWindow->BtnSort);
    QVERIFY(saved);
  }
};

}  // namespace
}  // namespace lorvane::ui

int main(int argc, char** argv) {
  // What the window remembers goes to a folder of this run's own: a shared
  // one would let another test run, here or in another build, clear or
  // rewrite it between a window's write and the next window's read.
  QStandardPaths::setTestModeEnabled(true);
  const QTemporaryDir settingsFolder;
  if (!settingsFolder.isValid()) return 1;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QApplication application(argc, argv);
  lorvane::ui::SetUpApplication(application);
  lorvane::ui::GuiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "GuiTest.moc"
