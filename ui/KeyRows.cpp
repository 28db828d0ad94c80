#include "ui/KeyRows.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>
#include <span>

#include "sort/KeyKinds.h"
#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr int ComboLeft = 14;
constexpr int ComboWidth = 95;
constexpr int AscendingLeft = 120;
constexpr int DescendingLeft = 165;
constexpr int RadioWidth = 48;
constexpr int KindLeft = ColumnAndDirectionWidth;
constexpr int KindWidth = KindChooserWidth - 4;

// The kind chooser's caption of `kind`.
const char* KindCaption(TKeyKind kind) {
  switch (kind) {
    case TKeyKind::Text: return KindText;
    case TKeyKind::Number: return KindNumber;
    case TKeyKind::Natural: return KindNatural;
    case TKeyKind::Name: return KindName;
    case TKeyKind::Name1: return KindName1;
    case TKeyKind::Date: return KindDate;
    case TKeyKind::DateDmy: return KindDateDmy;
    case TKeyKind::DateMdy: return KindDateMdy;
  }
  return KindText;
}

// The ascending button ends where the descending one begins; a tight gap
// between a radio button and its label keeps "升序" inside that slot in the
// wider fonts too.
constexpr int AscendingWidth = DescendingLeft - AscendingLeft;
const char* const RadioStyle = "QRadioButton { spacing: 2px; }";

// A chooser that takes the wheel only when it has the focus: turning the
// wheel over the rows scrolls them instead of changing keys by accident.
// Down on an empty column chooser picks the first column: its first entry,
// "<取消>", would only empty it again.
class TKeyComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit TKeyComboBox(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (hasFocus()) return QComboBox::wheelEvent(event);
    event->ignore();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (currentIndex() == -1 && event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && count() > 1) {
      setCurrentIndex(1);
      emit activated(1);
      return event->accept();
    }
    QComboBox::keyPressEvent(event);
  }
};

// A direction button that Up and Down switch as Left and Right do: Down
// to 降序, Up to 升序, as they step a chooser down and up.
class TDirectionButton final : public QRadioButton {
  Q_OBJECT

 public:
  TDirectionButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if ((key != Qt::Key_Down && key != Qt::Key_Up) || event->modifiers() != Qt::NoModifier) {
      return QRadioButton::keyPressEvent(event);
    }
    QKeyEvent sideways(event->type(), key == Qt::Key_Down ? Qt::Key_Right : Qt::Key_Left, event->modifiers());
    QRadioButton::keyPressEvent(&sideways);
    event->setAccepted(sideways.isAccepted());
  }
};

}  // namespace

TKeyKind KindAt(int index) {
  const std::span<const TKeyKindRow> rows = KeyKindRows();
  return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)].Kind
                                                             : rows.front().Kind;
}

int KindIndex(TKeyKind kind) {
  const std::span<const TKeyKindRow> rows = KeyKindRows();
  const auto found =
      std::find_if(rows.begin(), rows.end(), [kind](const TKeyKindRow& row) { return row.Kind == kind; });
  return found == rows.end() ? 0 : static_cast<int>(found - rows.begin());
}

void LabelColumns(QComboBox* combo, const QStringList& titles) {
  for (int k = 1; k < combo->count(); ++k) {
    QString label = QString::fromUtf8(KeyColumnPrefix) + QString::number(k);
    if (k <= titles.size()) label += QString::fromUtf8(ColumnTitleFormat).arg(titles[k - 1]);
    combo->setItemText(k, label);
  }
  // The list that drops down shows whole titles, however narrow the chooser.
  combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 2 * combo->view()->frameWidth());
}

int ColumnChooserWidening(const QComboBox* combo) {
  int widest = 0;
  for (int k = 0; k < combo->count(); ++k) {
    widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(k)));
  }
  QStyleOptionComboBox option;
  option.initFrom(combo);
  const QSize needed =
      combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, combo->height()), combo);
  return std::max(0, needed.width() - ComboWidth);
}

void WidenKeyRow(const TKeyRow& row, int widen) {
  row.Combo->resize(ComboWidth + widen, row.Combo->height());
  row.Ascending->move(AscendingLeft + widen, row.Ascending->y());
  row.Descending->move(DescendingLeft + widen, row.Descending->y());
  row.Kind->move(KindLeft + widen, row.Kind->y());
  row.Panel->resize(KeyRowWidth + widen, row.Panel->height());
}

QString KeyRowControlName(const char* control, int index) {
  return QString::fromLatin1(control) + QString::number(index);
}

TKeyRowBuilder::TKeyRowBuilder(QWidget* area) : FArea(area) {
  FArea->setStyleSheet(QString::fromLatin1(RadioStyle));
  // Measured once on stand-ins: a combo box's size hint looks at all its
  // items, which would cost a file with many columns dearly on every row.
  TKeyComboBox combo(FArea);
  combo.addItem(QString::fromUtf8(KeyCancel));
  QRadioButton radio(QString::fromUtf8(KeyAscending), FArea);
  FComboHeight = combo.sizeHint().height();
  FRadioHeight = radio.sizeHint().height();
  FRowHeight = std::max({KeyRowHeight, FComboHeight, FRadioHeight});
}

TKeyRow TKeyRowBuilder::Build(int index, int count) const {
  TKeyRow row{};
  row.Panel = new QWidget(FArea);
  row.Panel->setObjectName(KeyRowControlName(KeyPanelName, index));
  row.Panel->setGeometry(0, KeyRowTop + KeyRowPitch * index, KeyRowWidth, FRowHeight);

  row.Combo = new TKeyComboBox(row.Panel);
  row.Combo->setObjectName(KeyRowControlName(KeyComboName, index));
  row.Combo->addItem(QString::fromUtf8(KeyCancel));
  for (int k = 1; k <= count; ++k) row.Combo->addItem(QString::fromUtf8(KeyColumnPrefix) + QString::number(k));
  row.Combo->setGeometry(ComboLeft, (FRowHeight - FComboHeight) / 2, ComboWidth, FComboHeight);
  row.Combo->setCurrentIndex(-1);

  const int radioTop = (FRowHeight - FRadioHeight) / 2;
  row.Ascending = new TDirectionButton(QString::fromUtf8(KeyAscending), row.Panel);
  row.Ascending->setObjectName(KeyRowControlName(AscButtonName, index));
  row.Ascending->setGeometry(AscendingLeft, radioTop, AscendingWidth, FRadioHeight);
  row.Ascending->setChecked(true);
  row.Descending = new TDirectionButton(QString::fromUtf8(KeyDescending), row.Panel);
  row.Descending->setObjectName(KeyRowControlName(DescButtonName, index));
  row.Descending->setGeometry(DescendingLeft, radioTop, RadioWidth, FRadioHeight);

  row.Kind = new TKeyComboBox(row.Panel);
  row.Kind->setObjectName(KeyRowControlName(KindComboName, index));
  for (const TKeyKindRow& kind : KeyKindRows()) row.Kind->addItem(QString::fromUtf8(KindCaption(kind.Kind)));
  row.Kind->setGeometry(KindLeft, (FRowHeight - FComboHeight) / 2, KindWidth, FComboHeight);
  row.Panel->show();
  return row;
}

}  // namespace lorvane::ui

#include "KeyRows.moc"
