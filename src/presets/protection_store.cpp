#include "presets/protection_store.h"

#include "presets/last_known_store.h"
#include "presets/preset_write.h"
#include "presets/set_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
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

QString ProtectionStore::pathForName(const QString& name) const {
    return m_folder + QLatin1Char('/') + deviceFileNamePart(name.trimmed()) +
           QStringLiteral(".protected");
}

QString ProtectionStore::pathFor(const DeviceIdentity& device) const {
    return pathForName(QString::fromStdString(device.key()));
}

QString ProtectionStore::uncheckedPathFor(const DeviceIdentity& device) const {
    return pathFor(device) + QStringLiteral(".unchecked");
}

void ProtectionStore::setChecked(const DeviceIdentity& device) const {
    QFile::remove(uncheckedPathFor(device));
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

ProtectionStore::Read ProtectionStore::loadPath(const QString& path, bool setAside) const {
    Read read;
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
    if (setAside)
        read.setAside = setAsideDamaged(path);
    return read;
}

ProtectionStore::Read ProtectionStore::load(const DeviceIdentity& device, bool setAside,
                                            const QString& formerName) const {
    // Each name made once: a batch of routes reads them before every line.
    const QString path = pathFor(device);
    const QString uncheckedPath = path + QStringLiteral(".unchecked");
    const bool unchecked = QFileInfo::exists(uncheckedPath);
    Read read = loadPath(path, setAside);
    if (read.state == Read::State::None && !formerName.isEmpty()) {
        // Only ever read: the device's own file takes them at the next change.
        if (const QString former = pathForName(formerName); former != path)
            read = loadPath(former, false);
    }
    read.unchecked = unchecked;
    if (read.state != Read::State::Damaged || !setAside)
        return read;
    // Remembered until the operator has seen it, even if the panel restarts.
    QFile marker(uncheckedPath);
    if (marker.open(QIODevice::WriteOnly))
        marker.write(QFileInfo(read.setAside).fileName().toUtf8() + '\n');
    read.unchecked = true;
    return read;
}

namespace {

// Held while one device's protections are read, changed and written.
struct DeviceLock {
    explicit DeviceLock(const QString& path) : lock(path + QStringLiteral(".lock")) {
        // Only a lock whose program has ended is taken over, however old.
        lock.setStaleLockTime(0);
        held = lock.tryLock(ProtectionStore::LockWaitMs);
    }
    QLockFile lock;
    bool held = false;
};

} // namespace

bool ProtectionStore::save(const DeviceIdentity& device, const ProtectedOutputs& outputs) const {
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = pathFor(device);
    const DeviceLock lock(path);
    if (!lock.held)
        return false;
    if (loadPath(path, false).state == Read::State::Damaged)
        return false;
    return writeWholeFile(path, encode(outputs)).ok;
}

ProtectionStore::Changed ProtectionStore::change(const DeviceIdentity& device, int output, bool on,
                                                 const QString& formerName) const {
    Changed changed;
    if (!QDir().mkpath(m_folder)) {
        changed.problem = QStringLiteral("its folder cannot be made");
        return changed;
    }
    const QString path = pathFor(device);
    const DeviceLock lock(path);
    if (!lock.held) {
        changed.problem = QStringLiteral("another panel holds it");
        return changed;
    }
    // What is kept now, another panel's changes included.
    const Read read = load(device, false, formerName);
    if (read.state == Read::State::Damaged) {
        changed.problem = read.problem;
        return changed;
    }
    ProtectedOutputs outputs = read.outputs;
    outputs.set(output, on);
    const WholeWrite written = writeWholeFile(path, encode(outputs));
    if (!written.ok) {
        changed.problem = written.reason;
        return changed;
    }
    changed.ok = true;
    changed.outputs = outputs;
    return changed;
}

} // namespace veskar
