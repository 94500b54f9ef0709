#pragma once

#include "panel/device_channel.h"
#include "panel/panel.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "presets/recall_pipeline.h"
#include "presets/recall_wording.h"
#include "protocol/protected_outputs.h"

#include <QString>

#include <functional>
#include <vector>

namespace veskar {

// Brings the device to a preset the operator chooses without the silence of a
// full load: reads the device's state afresh, sends only what differs (per
// output, additions before removals, then gains), each answered before the
// next, and reads the state again to check that the device holds the preset.
// The preset's names go to the name boxes; its address is not used.
// True when it ran to its end (the device read again), matching or not.
bool RecallChangesOnly(Panel& panel, DeviceChannel& link, PresetSlot& slot);
// The same with a file already chosen.
bool RecallPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, const QString& path);

// What the recall does with an already checked preset; the window's item and
// the tests share it.
// `preface` goes before the message that ends it.
bool recallPreset(Panel& panel, DeviceChannel& link, const PresetSetting& preset,
                  const QString& preface = {});

// walkDifference() on the window: the device is read through its report on
// the window, and each change is made on its control, whose handler sends
// it. `afterRead` runs once the first report is on the window.
DifferenceOutcome sendDifference(Panel& panel, DeviceChannel& link, const MatrixSetting& target,
                                 const std::function<void()>& afterRead = {},
                                 const ProtectedOutputs& protect = {},
                                 const std::function<bool(int item)>& scope = {});

// outcomeLines() for the window's note.
QString outcomeText(const QString& headline, const DifferenceOutcome& outcome);

} // namespace veskar
