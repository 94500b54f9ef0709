/*
 * Moves the panel's channel names to and from CSV files the operator picks. ExportNames and
 * ImportNames await a path from the panel's prompts, stop quietly when none comes back, and hand
 * it to exportNamesTo or importNamesFrom. Those report any failure in a message box and return
 * whether it worked. Export builds the whole CSV in memory and writes it through QSaveFile. Import
 * passes a path check, a size check, the open, the read and the parse before any setChannelName
 * runs.
 */
#include "presets/names_files.h"

#include "presets/names_csv.h"
#include "presets/preset_reader.h"
#include "presets/presets_folder.h"
#include "presets/save_preset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace veskar {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Every import refusal ends by saying no name changed; this holds because each refusal in
// importNamesFrom returns before the loop that sets names.
QString importRefusal(const QString& path, const QString& why) {
    return QStringLiteral("Cannot import names from %1\r\n%2\r\nNo name was changed.")
        .arg(shown(path), why);
}

} // namespace

// Starts from the preset save dialog so both open in the presets folder. Saving asks before
// overwriting, and opening accepts only an existing file.
FileDialogRequest namesDialogRequest(const QString& programFolder, bool saving) {
    FileDialogRequest request = saveDialogRequest(programFolder);
    request.filterDescription = QStringLiteral("Channel names (*.csv)");
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = saving;
    request.mustExist = !saving;
    return request;
}

QByteArray namesCsvOnPanel(const Panel& panel) {
    std::array<QString, NameCount> names;
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = panel.channelName(n);
    return namesToCsv(names);
}

bool exportNamesTo(Panel& panel, const QString& path) {
    QSaveFile file(path);
    const QByteArray csv = namesCsvOnPanel(panel);
    // The write runs only if open succeeded, and commit only if every byte was written. QSaveFile
    // drops an uncommitted temporary file, so an earlier file at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        panel.prompts().message(
            QStringLiteral("Cannot export names to %1\r\n%2").arg(shown(path), file.errorString()));
        return false;
    }
    return true;
}

QCoro::Task<> ExportNames(Panel& panel) {
    const auto path =
        co_await panel.prompts().saveFile(namesDialogRequest(panel.programFolder(), true));
    // No path, or an empty one: nothing is written and no box is shown.
    if (!path || path->isEmpty())
        co_return;
    exportNamesTo(panel, *path);
}

bool importNamesFrom(Panel& panel, const QString& path) {
    const QString tooLarge =
        QStringLiteral("It is larger than %1 bytes: no list of names.").arg(NamesCsvByteLimit);
    QFile file;
    QString reason;
    // Each branch fills `reason` only when it refuses, so an empty reason after the chain means
    // the file is open for reading.
    if (const auto why = notARegularFile(path, false))
        reason = *why;
    else if (QFileInfo(path).size() > NamesCsvByteLimit)
        reason = tooLarge;
    // Opened without blocking, and looked at again once open: a FIFO put in
    // its place would never end.
    else
        openPresetFile(file, path, reason);
    if (!reason.isEmpty()) {
        // Capitalises the first character so the reason reads as a sentence on its own line under
        // the path.
        panel.prompts().message(importRefusal(path, reason.left(1).toUpper() + reason.mid(1)));
        return false;
    }
    // Reads one byte past the limit, because the size checked earlier may no longer hold. With the
    // limit at 262144, getting 262145 bytes proves the file is larger and refuses it.
    const QByteArray bytes = file.read(NamesCsvByteLimit + 1);
    if (bytes.size() > NamesCsvByteLimit) {
        panel.prompts().message(importRefusal(path, tooLarge));
        return false;
    }
    const NamesCsvRead read = readNamesCsv(bytes);
    if (!read) {
        panel.prompts().message(importRefusal(path, namesCsvRefusal(read)));
        return false;
    }
    // Only channels the file names are set, in ascending index order from the map.
    for (const auto& [index, name] : *read.names)
        panel.setChannelName(index, name);
    return true;
}

QCoro::Task<> ImportNames(Panel& panel) {
    const auto path =
        co_await panel.prompts().openFile(namesDialogRequest(panel.programFolder(), false));
    if (!path || path->isEmpty())
        co_return;
    importNamesFrom(panel, *path);
}

} // namespace veskar
