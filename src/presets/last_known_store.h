#pragma once

#include "presets/preset_file.h"
#include "protocol/device_address.h"
#include "protocol/matrix_setting.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace veskar {

// The last setting the panel confirmed at each device (its identity: the
// address the connection reaches, with its port), kept in the user's data
// folder as a preset file ("<folder>/<address>_<port>.vsk"), so a device
// that restarted empty can be given it back.
class LastKnownStore {
public:
    // "<data folder>/devices".
    static QString defaultFolder();
    explicit LastKnownStore(QString folder = defaultFolder()) : m_folder(std::move(folder)) {}

    QString folder() const { return m_folder; }
    // The file for a device; an address that is no file name is made one.
    QString pathFor(const DeviceIdentity& device) const;
    // Written whole or not at all; never over a file that cannot be read.
    bool save(const DeviceIdentity& device, const PresetSetting& setting) const;
    // Nothing when none was kept or the file is not a whole preset.
    std::optional<PresetSetting> load(const DeviceIdentity& device) const;

    struct Kept {
        std::optional<PresetSetting> setting;
        bool damaged = false;
        QString problem;  // damaged: what is wrong with it
        QString setAside; // damaged: where it was moved, empty if it stayed
    };
    // What was kept for the device. A file that is not a whole preset is
    // damaged and set aside, so the next save cannot write over it.
    Kept take(const DeviceIdentity& device) const;

private:
    QString m_folder;
};

// How many routes and gains the device would have to change to hold `known`.
std::size_t lastKnownDifferences(const PresetSetting& known, const MatrixSetting& device);

} // namespace veskar
