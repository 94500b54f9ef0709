#pragma once

#include "panel/device_channel.h"
#include "panel/panel.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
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

// What sending a difference came to.
struct DifferenceOutcome {
    bool read = false;     // the device's state was read first
    bool finished = false; // every difference sent and answered, and the device read again
    std::size_t sent = 0;
    std::size_t skipped = 0;            // differences a protected output kept
    std::vector<PresetDifference> left; // routes and gains that still differ
    PresetSetting now;                  // the window afterwards, to describe them
};

// The one way a difference goes to the device (a recall, an undo, a redo):
// the device's state read afresh, then only the commands that turn it into
// `target`, in the safe order, each answered before the next, never
// "All Off"; then the state read again. `afterRead` runs once the first
// report is on the window. Nothing of a protected output is sent, and, when
// `scope` is given, nothing of a control (crosspoint index, or
// CrosspointCount + gain selector) outside it.
DifferenceOutcome sendDifference(Panel& panel, DeviceChannel& link, const MatrixSetting& target,
                                 const std::function<void()>& afterRead = {},
                                 const ProtectedOutputs& protect = {},
                                 const std::function<bool(int item)>& scope = {});

// "<headline>, the device matches", or what still differs.
QString outcomeText(const QString& headline, const DifferenceOutcome& outcome);

} // namespace veskar
