#pragma once

#include "panel/device_channel.h"
#include "panel/panel.h"
#include "presets/preset_slot.h"

#include <QString>

#include <functional>
#include <optional>

namespace veskar {

// What the panel was asked to do at start: the address box, Connect, and a
// preset to bring to the device once it has reported.
struct PresetStart {
    QString host; // empty keeps the box as it is
    bool connect = false;
    QString presetPath;
    bool fullLoad = false; // "All Off" first instead of the changes only
};

// What the start needs of the window beyond Panel and the link: pressing
// Connect (the task ends once the connect sequence has), awaiting under the
// watchdog that connection's first report, and whether the program is
// closing.
struct StartHooks {
    std::function<QCoro::Task<>()> pressConnect;
    std::function<QCoro::Task<bool>()> awaitFirstReport;
    std::function<bool()> closing;
};

// Fills the address, connects, and brings the preset to the device: its
// changes only, or a full load when asked. The preset's address is used
// unless `host` is given. What it did, as a step the operator can take back
// ("Recall Changes Only", "Load Preset show.vsk"), when it ran to its end.
// `hooks` must outlive the task.
QCoro::Task<std::optional<QString>> StartFromCommandLine(Panel& panel, DeviceChannel& link,
                                                         PresetSlot& slot, PresetStart start,
                                                         const StartHooks& hooks);

} // namespace veskar
