/*
 * Renames a file to the first free name of "<path>.damaged" and ".damaged-2" up to ".damaged-100".
 */
#include "presets/set_aside.h"

#include <QFile>
#include <QFileInfo>

namespace veskar {

QString setAsideDamaged(const QString& path) {
    // Directories and missing paths are left alone.
    if (!QFileInfo(path).isFile())
        return {};
    for (int n = 1; n <= 100; ++n) {
        const QString aside =
            path + (n == 1 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
        // A dangling link fails exists() yet holds the name, so it is passed over too.
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        // A failed rename returns empty and tries no other name.
        return QFile::rename(path, aside) ? aside : QString();
    }
    return {};
}

} // namespace veskar
