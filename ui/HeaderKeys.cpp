#include "ui/HeaderKeys.h"

#include <algorithm>

namespace lorvane::ui {

std::vector<TSortKey> ClickedKeys(const std::vector<TSortKey>& keys, int column, bool shift, TKeyKind kind) {
  const auto found =
      std::find_if(keys.begin(), keys.end(), [column](const TSortKey& key) { return key.Column == column; });
  if (!shift) {
    const bool wasFirst = !keys.empty() && keys.front().Column == column;
    return {TSortKey{column, !(wasFirst && keys.front().Ascending), wasFirst ? keys.front().Kind : kind}};
  }
  std::vector<TSortKey> clicked = keys;
  if (found == keys.end()) {
    clicked.push_back(TSortKey{column, true, kind});
  } else {
    TSortKey& key = clicked[static_cast<std::size_t>(found - keys.begin())];
    key.Ascending = !key.Ascending;
  }
  return clicked;
}

TKeyKind KindOfTitle(const QString& title) {
  const QString trimmed = title.trimmed();
  const bool names = trimmed.endsWith(QStringLiteral("姓名")) || trimmed == QStringLiteral("名字");
  return names ? TKeyKind::Name : TKeyKind::Text;
}

}  // namespace lorvane::ui
