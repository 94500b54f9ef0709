#pragma once

#include "panel/device_channel.h"
#include "panel/panel.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "presets/recall_wording.h"

#include <QString>

namespace veskar {

// Brings the device to a preset the operator chooses without the silence of a
// full load: reads the device's state afresh, sends only what differs (per
// output, additions before removals, then gains), each answered before the
// next, and reads the state again to check that the device holds the preset.
// The preset's names go to the name boxes; its address is not used.
void RecallChangesOnly(Panel& panel, DeviceChannel& link, PresetSlot& slot);
// The same with a file already chosen.
void RecallPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, const QString& path);

// What the recall does with an already checked preset; the window's item and
// the tests share it.
void recallPreset(Panel& panel, DeviceChannel& link, const PresetSetting& preset);

} // namespace veskar
