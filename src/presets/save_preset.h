#pragma once

#include "panel/panel.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "presets/preset_write.h"

#include <QCoro/QCoroTask>

namespace veskar {

// The dialog the save shows.
FileDialogRequest saveDialogRequest(const QString& programFolder);

// Reads the setting the window shows.
PresetSetting settingOnPanel(const Panel& panel);

// Writes what the window shows to a file the operator chooses. The file is
// replaced only once every line is on disk, so a failed save leaves the old
// preset whole, and says so; a save that works is quiet. The file's path once
// it is written.
QCoro::Task<std::optional<QString>> SavePreset(Panel& panel, PresetSlot& slot);

} // namespace veskar
