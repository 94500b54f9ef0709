#include "presets/protection_store.h"

#include "presets/last_known_store.h"
#include "presets/preset_write.h"
#include "presets/set_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace veskar {

namespace {

const QByteArray Header = "VESKAR24 protected outputs\n";
// A whole file is far smaller: the header and 24 numbers.
constexpr qint64 FileLimit = 4096;

} // namespace

QString ProtectionStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/veskar24/veskar24/protections");
}

QString ProtectionStore::pathFor(const QString& host) const {
    return m_folder + QLatin1Char('/') + deviceFileNamePart(host.trimmed()) +
           QStringLiteral(".protected");
}

QString ProtectionStore::uncheckedPathFor(const QString& host) const {
    return pathFor(host) + QStringLiteral(".unchecked");
}

void ProtectionStore::setChecked(const QString& host) const {
    QFile::remove(uncheckedPathFor(host));
}

QByteArray ProtectionStore::encode(const ProtectedOutputs& outputs) {
    return Header + QByteArray::fromStdString(outputs.text()) + '\n';
}

std::optional<ProtectedOutputs> ProtectionStore::decode(const QByteArray& bytes, QString* problem) {
    const auto fail = [problem](const char* why) {
        if (problem)
            *problem = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (!bytes.startsWith(Header))
        return fail("it does not start as a protections file");
    const QByteArray list = bytes.mid(Header.size());
    if (!list.endsWith('\n') || list.count('\n') != 1)
        return fail("it is cut short or has more than one list");
    ProtectedOutputs outputs;
    if (list == "\n")
        return outputs; // none protected
    int last = 0;
    for (const QByteArray& word : list.chopped(1).split(' ')) {
        bool ok = false;
        const int output = word.toInt(&ok);
        // Written in order, once each, with no sign or leading zero.
        if (!ok || output <= last || output > ChannelsPerSide || QByteArray::number(output) != word)
            return fail("its list holds something other than outputs 1 to 24 in order");
        outputs.set(output, true);
        last = output;
    }
    return outputs;
}

ProtectionStore::Read ProtectionStore::load(const QString& host, bool setAside) const {
    Read read;
    const QString path = pathFor(host);
    read.unchecked = QFileInfo::exists(uncheckedPathFor(host));
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return read;
    QFile file(path);
    QByteArray bytes;
    if (!info.isFile()) {
        read.problem = QStringLiteral("it is not a regular file");
    } else if (info.size() > FileLimit) {
        read.problem = QStringLiteral("it is too large");
    } else if (!file.open(QIODevice::ReadOnly)) {
        read.problem = file.errorString();
    } else {
        bytes = file.read(FileLimit + 1);
        file.close();
        if (const auto outputs = decode(bytes, &read.problem)) {
            read.state = Read::State::Read;
            read.outputs = *outputs;
            return read;
        }
    }
    read.state = Read::State::Damaged;
    if (!setAside)
        return read;
    read.setAside = setAsideDamaged(path);
    // Remembered until the operator has seen it, even if the panel restarts.
    QFile marker(uncheckedPathFor(host));
    if (marker.open(QIODevice::WriteOnly))
        marker.write(QFileInfo(read.setAside).fileName().toUtf8() + '\n');
    read.unchecked = true;
    return read;
}

bool ProtectionStore::save(const QString& host, const ProtectedOutputs& outputs) const {
    const QString path = pathFor(host);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        QFile old(path);
        if (!info.isFile() || info.size() > FileLimit || !old.open(QIODevice::ReadOnly) ||
            !decode(old.read(FileLimit + 1), nullptr))
            return false;
    }
    if (!QDir().mkpath(m_folder))
        return false;
    return writeWholeFile(path, encode(outputs)).ok;
}

} // namespace veskar
