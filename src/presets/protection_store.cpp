/*
 * Keeps each device's protected outputs in a file of its own under one folder. The protocol code
 * handles the path rules, the text format and the reading; this file only does Qt's path encoding.
 * load turns a read into Read through fromFile, and it can move a damaged file aside and leave a
 * marker beside it that setChecked removes. save and change both make the folder, take the
 * device's lock file and never write over a damaged file. change reads what is kept under that
 * lock before it alters one output.
 */
#include "presets/protection_store.h"

#include "presets/preset_write.h"
#include "presets/set_aside.h"
#include "protocol/protections_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace veskar {

QString ProtectionStore::defaultFolder() {
    // The client finds it by the same rule, without Qt.
    return QFile::decodeName(QByteArray::fromStdString(protectionsFolder()));
}

QString ProtectionStore::pathForName(const QString& name) const {
    // Paths go to the protocol code as local 8-bit bytes and come back through decodeName, so a
    // folder with non-ASCII characters keeps its spelling both ways.
    return QFile::decodeName(QByteArray::fromStdString(
        protectionsPathFor(QFile::encodeName(m_folder).toStdString(), name.toStdString())));
}

QString ProtectionStore::pathFor(const DeviceIdentity& device) const {
    return pathForName(QString::fromStdString(device.key()));
}

QString ProtectionStore::uncheckedPathFor(const DeviceIdentity& device) const {
    return QFile::decodeName(QByteArray::fromStdString(
        uncheckedPathOf(QFile::encodeName(pathFor(device)).toStdString())));
}

void ProtectionStore::setChecked(const DeviceIdentity& device) const {
    QFile::remove(uncheckedPathFor(device));
}

QByteArray ProtectionStore::encode(const ProtectedOutputs& outputs) {
    return QByteArray::fromStdString(encodeProtections(outputs));
}

std::optional<ProtectedOutputs> ProtectionStore::decode(const QByteArray& bytes, QString* problem) {
    std::string why;
    auto outputs = decodeProtections(std::string_view(bytes.constData(), bytes.size()), &why);
    if (!outputs && problem)
        *problem = QString::fromStdString(why);
    return outputs;
}

ProtectionStore::Read ProtectionStore::fromFile(const ProtectionsFileRead& file) {
    Read read;
    read.outputs = file.outputs;
    read.problem = QString::fromLocal8Bit(file.problem.c_str());
    // None keeps Read's default state; Damaged, and any state the switch does not name, fall
    // through to Damaged.
    switch (file.state) {
    case ProtectionsFileRead::State::None:
        return read;
    case ProtectionsFileRead::State::Read:
        read.state = Read::State::Read;
        return read;
    case ProtectionsFileRead::State::Damaged:
        break;
    }
    read.state = Read::State::Damaged;
    return read;
}

ProtectionStore::Read ProtectionStore::loadPath(const QString& path) const {
    return fromFile(readProtectionsFile(QFile::encodeName(path).toStdString()));
}

ProtectionStore::Read ProtectionStore::load(const DeviceIdentity& device, bool setAside,
                                            const QString& formerName) const {
    const DeviceProtectionsRead found = readDeviceProtections(
        QFile::encodeName(m_folder).toStdString(), device.key(), formerName.toStdString());
    const QString path = pathFor(device);
    Read read = fromFile(found.file);
    read.unchecked = found.unchecked;
    // Only a damaged read with setAside goes on to move the file and write the marker; every other
    // read returns the marker state as found.
    if (read.state != Read::State::Damaged || !setAside)
        return read;
    // Only the device's own file is moved: a former name's is only ever read.
    if (QFile::decodeName(QByteArray::fromStdString(found.path)) == path)
        read.setAside = setAsideDamaged(path);
    // Remembered until the operator has seen it, even if the panel restarts.
    QFile marker(uncheckedPathFor(device));
    // The marker holds the set-aside file's name, or an empty line when the file stayed; even if
    // the marker cannot be written, this read reports unchecked.
    if (marker.open(QIODevice::WriteOnly))
        marker.write(QFileInfo(read.setAside).fileName().toUtf8() + '\n');
    read.unchecked = true;
    return read;
}

namespace {

// Held while one device's protections are read, changed and written.
struct DeviceLock {
    // The lock is a separate ".lock" file beside the protections file, and QLockFile releases it
    // when the DeviceLock goes out of scope.
    explicit DeviceLock(const QString& path) : lock(path + QStringLiteral(".lock")) {
        // Only a lock whose program has ended is taken over, however old.
        lock.setStaleLockTime(0);
        // held stays false if the lock is not had within LockWaitMs, and both callers then write
        // nothing.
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
    // Only the device's own path is checked here, not a former name's; a damaged file makes save
    // return false instead of replacing it.
    if (loadPath(path).state == Read::State::Damaged)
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
    // load ran without setAside, so a damaged file stays where it is and its problem is returned
    // with nothing written.
    if (read.state == Read::State::Damaged) {
        changed.problem = read.problem;
        return changed;
    }
    // The change is always written to the device's own path, so protections read from a former
    // name move there on the first change.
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
