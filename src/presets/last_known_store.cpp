/*
 * Keeps one preset file per device identity in a folder, named from the address's file-name part
 * and the port. save refuses to write over an existing file that does not read as a whole preset;
 * load yields nothing when the file is missing or unreadable. take also moves a damaged file aside
 * so a later save can proceed. lastKnownDifferences counts what a device would have to change to
 * match a kept setting.
 */
#include "presets/last_known_store.h"

#include "presets/preset_diff.h"
#include "presets/preset_reader.h"
#include "presets/preset_write.h"
#include "presets/set_aside.h"
#include "protocol/protections_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veskar {

QString LastKnownStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/devices");
}

// For port 5000 the result is "<folder>/<address part>_5000.vsk".
QString LastKnownStore::pathFor(const DeviceIdentity& device) const {
    return m_folder + QLatin1Char('/') +
           QString::fromStdString(deviceFileNamePart(device.address)) + QLatin1Char('_') +
           QString::number(device.port) + QStringLiteral(".vsk");
}

bool LastKnownStore::save(const DeviceIdentity& device, const PresetSetting& setting) const {
    const QString path = pathFor(device);
    // A damaged file that could not be set aside stays the operator's to
    // look at: never written over.
    const QFileInfo info(path);
    // exists() follows a symbolic link, so a dangling link reports false; isSymLink() catches it,
    // the read then fails and the save is refused.
    if (info.exists() || info.isSymLink()) {
        QString problem;
        if (!readPresetFile(path, problem))
            return false;
    }
    if (!QDir().mkpath(m_folder))
        return false;
    // The host is replaced by the device's address so the file always names the device it was kept
    // for.
    PresetSetting kept = setting;
    kept.host = QString::fromStdString(device.address);
    return writeWholeFile(path, encodePreset(kept)).ok;
}

std::optional<PresetSetting> LastKnownStore::load(const DeviceIdentity& device) const {
    const QString path = pathFor(device);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QString problem;
    return readPresetFile(path, problem);
}

LastKnownStore::Kept LastKnownStore::take(const DeviceIdentity& device) const {
    Kept kept;
    const QString path = pathFor(device);
    // The same dangling-link test as in save, so such a link is treated as damaged and set aside
    // rather than ignored.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return kept;
    kept.setting = readPresetFile(path, kept.problem);
    if (kept.setting)
        return kept;
    kept.damaged = true;
    kept.setAside = setAsideDamaged(path);
    return kept;
}

std::size_t lastKnownDifferences(const PresetSetting& known, const MatrixSetting& device) {
    // Puts the device's matrix into a copy of the known preset so the comparison sees only route
    // and gain differences, not names or host.
    PresetSetting now = withMatrix(known, device);
    return deviceDifferences(comparePreset(known, now)).size();
}

} // namespace veskar
