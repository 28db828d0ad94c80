/*
 * Keeps four user preferences in QSettings; each call opens its own store, so a getter sees what
 * an earlier setter wrote.
 */
#include "ui/Settings.h"

#include <QSettings>

namespace lorvane::ui {

namespace {

// Renaming a key orphans the value users already have under it, and its getter falls back to the
// default.
constexpr const char* CollationKey = "sort/collation";
constexpr const char* IgnoreCaseKey = "sort/ignoreCase";
constexpr const char* OpenFolderKey = "files/openFolder";
constexpr const char* ViewerKey = "files/showSavedFile";

// QSettings cannot be copied, so this return by value relies on C++17's guaranteed elision.
QSettings Store() { return QSettings(QStringLiteral("lorvane"), QStringLiteral("lorvane")); }

}  // namespace

// With nothing stored, the invalid QVariant becomes an empty string, the locale's order.
QString SavedCollation() { return Store().value(QLatin1String(CollationKey)).toString(); }

void SaveCollation(const QString& collation) { Store().setValue(QLatin1String(CollationKey), collation); }

bool SavedIgnoreCase() { return Store().value(QLatin1String(IgnoreCaseKey), false).toBool(); }

void SaveIgnoreCase(bool ignoreCase) { Store().setValue(QLatin1String(IgnoreCaseKey), ignoreCase); }

QString LastOpenFolder() { return Store().value(QLatin1String(OpenFolderKey)).toString(); }

void SaveLastOpenFolder(const QString& folder) { Store().setValue(QLatin1String(OpenFolderKey), folder); }

bool ViewerOn() { return Store().value(QLatin1String(ViewerKey), true).toBool(); }

void SaveViewerOn(bool on) { Store().setValue(QLatin1String(ViewerKey), on); }

}  // namespace lorvane::ui
