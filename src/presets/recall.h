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
#include <optional>
#include <vector>

namespace veskar {

// Brings the device to a preset the operator chooses without the silence of a
// full load: reads the device's state afresh, sends only what differs (per
// output, additions before removals, then gains), each answered before the
// next, and reads the state again to check that the device holds the preset.
// The preset's names go to the name boxes; its address is not used.
// True when it ran to its end (the device read again), matching or not.
QCoro::Task<bool> RecallChangesOnly(Panel& panel, DeviceChannel& link, PresetSlot& slot);
// The same with a file already chosen.
QCoro::Task<bool> RecallPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                   QString path);

// What the recall does with an already checked preset; the window's item and
// the tests share it.
// `preface` goes before the message that ends it.
QCoro::Task<bool> recallPreset(Panel& panel, DeviceChannel& link, PresetSetting preset,
                               QString preface = {});
// The same, with what it came to: nothing when it did not run to its end,
// else the outcome, whose `left` holds what the device still differs in.
QCoro::Task<std::optional<DifferenceOutcome>>
recallPresetOutcome(Panel& panel, DeviceChannel& link, PresetSetting preset, QString preface = {});

// walkDifference() on the window: the device is read through its report on
// the window, and each change is made on its control, whose handler sends
// it. `afterRead` runs once the first report is on the window.
QCoro::Task<DifferenceOutcome> sendDifference(Panel& panel, DeviceChannel& link,
                                              MatrixSetting target,
                                              std::function<void()> afterRead = {},
                                              ProtectedOutputs protect = {},
                                              std::function<bool(int item)> scope = {});

// outcomeLines() for the window's note.
QString outcomeText(const QString& headline, const DifferenceOutcome& outcome);

} // namespace veskar
