#pragma once

#include "panel/panel.h"
#include "presets/preset_file.h"

namespace veskar {

// The dialog the load shows.
FileDialogRequest loadDialogRequest(const QString& programFolder);

// A regular file that is not hidden.
bool presetFileExists(const QString& path);

// Reads a preset the operator chooses, puts it on the window and sends it to
// the device one acknowledged command at a time. A file that breaks the
// format is refused with a message before anything is sent; a lost link ends
// the load at once, and what was applied before it stays.
void LoadPreset(Panel& panel, DeviceChannel& link, PresetSlot& slot);

} // namespace veskar
