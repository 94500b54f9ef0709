#pragma once

#include "panel/panel.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "presets/preset_write.h"

namespace veskar {

// The dialog the save shows.
FileDialogRequest saveDialogRequest(const QString& programFolder);

// Reads the setting the window shows.
PresetSetting settingOnPanel(const Panel& panel);

// Writes what the window shows to a file the operator chooses. The file is
// replaced only once every line is on disk, so a failed save leaves the old
// preset whole, and says so; a save that works is quiet.
void SavePreset(Panel& panel, PresetSlot& slot);

} // namespace veskar
