#include "presets/preset_write.h"

#include "presets/code_page.h"
#include "presets/preset_reader.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace veskar {

namespace {

// On disk, not only handed to the system: a full disk or a quota may show
// only here.
bool synced(QFile& file) {
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

// A short write says nothing; the next one says why (a full disk, a quota).
bool writeWhole(QFile& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool replaceContents(QFile& file, const QByteArray& bytes) {
    return file.seek(0) && writeWhole(file, bytes) && file.resize(bytes.size()) && synced(file);
}

// A shared show folder may let the operator change a file but not create one
// beside it, so the new file cannot be written whole before it replaces the
// old. The old bytes are kept to be written back, and the write starts only
// when the disk has room for the new ones.
SaveResult writeInPlace(const QString& path, const QByteArray& bytes) {
    // Unbuffered: a failed write must not stay queued to fail the write-back.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return {false, file.errorString(), OldFile::Intact};
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {false, file.errorString(), OldFile::Intact};
    if (QStorageInfo(path).bytesAvailable() < bytes.size())
        return {false, QStringLiteral("There is not enough free space on the disk"),
                OldFile::Intact};
    if (replaceContents(file, bytes))
        return {true, {}, OldFile::None};
    const QString reason = file.errorString();
    file.unsetError();
    // Judged by what is on the disk afterwards: a write-back that fails part
    // way may still have left every old byte in place.
    replaceContents(file, old);
    file.unsetError();
    const bool intact = file.seek(0) && file.readAll() == old;
    return {false, reason, intact ? OldFile::Intact : OldFile::Damaged};
}

} // namespace

WholeWrite writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, false, file.errorString()};
    // commit() does not notice a failed final flush (a full disk), so every
    // step is checked here and a failure abandons the temporary file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return {true, false, reason};
    }
    if (!file.commit())
        return {true, false, file.errorString()};
    return {true, true, {}};
}

SaveResult writePresetFile(const QString& path, const QByteArray& bytes) {
    // A new file or a regular one: a device or a FIFO by that name is never
    // replaced, nor written into.
    if (const auto why = notARegularFile(path, true))
        return {false, *why, OldFile::None};
    const OldFile old = QFileInfo(path).isFile() ? OldFile::Intact : OldFile::None;
    const WholeWrite whole = writeWholeFile(path, bytes);
    if (!whole.opened && old == OldFile::Intact)
        return writeInPlace(path, bytes);
    if (!whole.ok)
        return {false, whole.reason, old};
    return {true, {}, OldFile::None};
}

QString saveFailure(const QString& path, const SaveResult& result) {
    QString outcome = QStringLiteral("The preset was not saved.");
    if (result.old == OldFile::Intact)
        outcome = QStringLiteral("The preset was not saved; the old file is intact.");
    else if (result.old == OldFile::Damaged)
        outcome = QStringLiteral("The preset was not saved, and the old file is damaged: it could "
                                 "not be written back.");
    return QStringLiteral("Cannot save %1\r\n%2.\r\n%3").arg(path, result.reason, outcome);
}

std::optional<QString> unstorableWarning(const PresetSetting& setting) {
    QStringList lines;
    const auto check = [&lines](const QString& field, const QString& text) {
        const QString lost = unstorableCharacters(text);
        if (!lost.isEmpty())
            lines << QStringLiteral("%1: %2").arg(field, lost);
    };
    check(QStringLiteral("Address"), setting.host);
    for (int n = 0; n < NameCount; ++n)
        check(QStringLiteral("%1 %2 name")
                  .arg(gainSide(n) == Side::Input ? QStringLiteral("Input")
                                                  : QStringLiteral("Output"))
                  .arg(gainChannel(n)),
              setting.names[static_cast<std::size_t>(n)]);
    if (lines.isEmpty())
        return std::nullopt;
    lines.prepend(
        QStringLiteral("A preset file cannot hold these characters; they will be saved as \"?\":"));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace veskar
