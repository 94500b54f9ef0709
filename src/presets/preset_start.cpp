#include "presets/preset_start.h"

#include "presets/load_preset.h"
#include "presets/recall.h"

namespace veskar {

std::optional<QString> StartFromCommandLine(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                            const PresetStart& start, const StartHooks& hooks) {
    if (!start.host.isEmpty())
        panel.setHostText(start.host);
    if (start.presetPath.isEmpty()) {
        if (start.connect)
            hooks.pressConnect();
        return std::nullopt;
    }
    const auto preset = readCheckedPreset(panel, start.presetPath);
    if (!preset)
        return std::nullopt;
    // An address given on the command line is where the operator wants to go;
    // otherwise the preset's own.
    const PresetAddress address = start.host.isEmpty() ? PresetAddress::Use : PresetAddress::Keep;
    if (address == PresetAddress::Use)
        panel.setHostText(preset->host);
    hooks.pressConnect();
    if (hooks.closing())
        return std::nullopt;
    if (!link.isConnected()) {
        panel.prompts().message(
            QStringLiteral("Cannot load %1\r\nThe device at %2 did not connect.\r\n"
                           "Nothing was sent to the device.")
                .arg(start.presetPath, panel.hostText()));
        return std::nullopt;
    }
    if (!hooks.awaitFirstReport())
        return std::nullopt; // the loss has been reported
    // Opening a preset from the file manager must not silence the show: only
    // what differs is sent, unless a full load was asked for.
    if (!start.fullLoad) {
        if (RecallPresetFile(panel, link, slot, start.presetPath))
            return QStringLiteral("Recall Changes Only");
        return std::nullopt;
    }
    const QString caption = loadCaption(start.presetPath);
    return LoadPresetFile(panel, link, slot, start.presetPath, address) ? std::optional(caption)
                                                                        : std::nullopt;
}

} // namespace veskar
