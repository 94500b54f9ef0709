#include "presets/preset_start.h"

#include "presets/load_preset.h"
#include "presets/recall.h"

namespace veskar {

void StartFromCommandLine(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                          const PresetStart& start, const StartHooks& hooks) {
    if (!start.host.isEmpty())
        panel.setHostText(start.host);
    if (start.presetPath.isEmpty()) {
        if (start.connect)
            hooks.pressConnect();
        return;
    }
    const auto preset = readCheckedPreset(panel, start.presetPath);
    if (!preset)
        return;
    // An address given on the command line is where the operator wants to go;
    // otherwise the preset's own.
    const PresetAddress address = start.host.isEmpty() ? PresetAddress::Use : PresetAddress::Keep;
    if (address == PresetAddress::Use)
        panel.setHostText(preset->host);
    hooks.pressConnect();
    if (hooks.closing())
        return;
    if (!link.isConnected()) {
        panel.prompts().message(
            QStringLiteral("Cannot load %1\r\nThe device at %2 did not connect.\r\n"
                           "Nothing was sent to the device.")
                .arg(start.presetPath, panel.hostText()));
        return;
    }
    if (!hooks.awaitFirstReport())
        return; // the loss has been reported
    // Opening a preset from the file manager must not silence the show: only
    // what differs is sent, unless a full load was asked for.
    if (!start.fullLoad) {
        RecallPresetFile(panel, link, slot, start.presetPath);
        return;
    }
    if (address == PresetAddress::Use) {
        LoadPresetFile(panel, link, slot, start.presetPath, address);
        return;
    }
    FlagFor skipHost(panel.variables().SkipHostOnLoad, true);
    LoadPresetFile(panel, link, slot, start.presetPath, address);
}

} // namespace veskar
