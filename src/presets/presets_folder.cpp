#include "presets/presets_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veskar {

QString userPresetsFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString folder = QDir(documents).filePath(QStringLiteral("VESKAR24 Presets"));
    QDir().mkpath(folder); // a failure leaves the dialog to fall back on its own
    return folder;
}

QString programDataFolder(const QString& programFolder) {
    const QString data = QDir(programFolder).filePath(QStringLiteral("Data"));
    return QFileInfo(data).isDir() ? data : QString();
}

} // namespace veskar
