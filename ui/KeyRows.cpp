#include "ui/KeyRows.h"

#include <QComboBox>
#include <QRadioButton>
#include <QWheelEvent>

#include <algorithm>

#include "ui/Strings.h"

namespace lorvane::ui {

namespace {

constexpr int ComboLeft = 14;
constexpr int ComboWidth = 95;
constexpr int AscendingLeft = 120;
constexpr int DescendingLeft = 165;
constexpr int RadioWidth = 48;

// The ascending button ends where the descending one begins; a tight gap
// between a radio button and its label keeps "升序" inside that slot in the
// wider fonts too.
constexpr int AscendingWidth = DescendingLeft - AscendingLeft;
const char* const RadioStyle = "QRadioButton { spacing: 2px; }";

// A column chooser that takes the wheel only when it has the focus: turning
// the wheel over the rows scrolls them instead of changing keys by accident.
class TKeyComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit TKeyComboBox(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (hasFocus()) return QComboBox::wheelEvent(event);
    event->ignore();
  }
};

}  // namespace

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
  row.Ascending = new QRadioButton(QString::fromUtf8(KeyAscending), row.Panel);
  row.Ascending->setObjectName(KeyRowControlName(AscButtonName, index));
  row.Ascending->setGeometry(AscendingLeft, radioTop, AscendingWidth, FRadioHeight);
  row.Ascending->setChecked(true);
  row.Descending = new QRadioButton(QString::fromUtf8(KeyDescending), row.Panel);
  row.Descending->setObjectName(KeyRowControlName(DescButtonName, index));
  row.Descending->setGeometry(DescendingLeft, radioTop, RadioWidth, FRadioHeight);
  row.Panel->show();
  return row;
}

}  // namespace lorvane::ui

#include "KeyRows.moc"
