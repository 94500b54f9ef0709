#include "app/about_box.h"

namespace veskar {

QString aboutText(const QString& settingsFile, const QString& logFolder) {
    // The project's version, as --version and the package give it: a release
    // changes it in one place.
    return QStringLiteral("  VESKAR24 Switcher Controller Version " VESKAR_VERSION) + QChar(u'\r') +
           QStringLiteral("Made for the VESKAR24 matrix and its makers.") + QChar(u'\r') +
           QChar(u'\r') + QStringLiteral("Settings: ") + settingsFile + QChar(u'\r') +
           QStringLiteral("Log: ") + logFolder;
}

} // namespace veskar
