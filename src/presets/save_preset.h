#pragma once

#include "panel/panel.h"
#include "presets/preset_file.h"

namespace veskar {

// The dialog the save shows.
FileDialogRequest saveDialogRequest(const QString& programFolder);

// Reads the setting the window shows.
PresetSetting settingOnPanel(const Panel& panel);

// Writes what the window shows to a file the operator chooses. Quiet in every
// case; the file is replaced only once every line is on disk, so a failed save
// leaves the old preset whole.
void SavePreset(Panel& panel, PresetSlot& slot);

// The write itself: false when anything failed, the target then untouched.
bool writePresetFile(const QString& path, const QByteArray& bytes);

} // namespace veskar
