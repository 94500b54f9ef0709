#pragma once

#include "app/device_change_look.h"
#include "presets/last_known_store.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace veskar {

class RestoreBar;

// What the Device menu's options keep between events; a child of the window.
struct DeviceOptions : QObject {
    DeviceOptions(std::function<QWidget*(int)> control, QObject* parent)
        : QObject(parent), look(std::move(control)) {
        saveTimer.setSingleShot(true);
        saveTimer.setInterval(SaveDelayMs);
    }

    // The last known setting is written this long after its last change.
    static constexpr int SaveDelayMs = 1000;

    DeviceChangeLook look;
    LastKnownStore store;
    QTimer saveTimer;
    RestoreBar* bar = nullptr;
    int followSeconds = 2;
    // The device at the latest connect has reported: its setting is the one kept.
    bool reported = false;
    // The bar waits for the operator: nothing is kept until they choose.
    bool holding = false;
    // The setting the bar offers while it waits.
    std::optional<PresetSetting> offered;
    QString host;
    QString port;
    // Held while this panel keeps the device's last known setting: a second
    // panel on the same home folder must not write it too.
    std::unique_ptr<QLockFile> lock;
    QString lockPath;
    // Another panel keeps it: this one neither writes it nor offers it.
    bool lockedOut = false;
};

} // namespace veskar
