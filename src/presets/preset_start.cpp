#include "presets/preset_start.h"

#include "presets/load_preset.h"
#include "presets/recall.h"

namespace veskar {

QCoro::Task<std::optional<QString>> StartFromCommandLine(Panel& panel, DeviceChannel& link,
                                                         PresetSlot& slot, PresetStart start,
                                                         const StartHooks& hooks) {
    if (!start.host.isEmpty())
        panel.setHostText(start.host);
    if (start.presetPath.isEmpty()) {
        if (start.connect)
            co_await hooks.pressConnect();
        co_return std::nullopt;
    }
    const auto preset = readCheckedPreset(panel, start.presetPath);
    if (!preset)
        co_return std::nullopt;
    // An address given on the command line is where the operator wants to go;
    // otherwise the preset's own.
    PresetAddress address = start.host.isEmpty() ? PresetAddress::Use : PresetAddress::Keep;
    if (address == PresetAddress::Use) {
        if (const auto kept = usePresetAddress(panel, preset->host)) {
            panel.showNote(*kept);
            address = PresetAddress::Keep;
        }
    }
    co_await hooks.pressConnect();
    if (hooks.closing())
        co_return std::nullopt;
    if (!link.isConnected()) {
        panel.prompts().message(
            QStringLiteral("Cannot load %1\r\nThe device at %2 did not connect.\r\n"
                           "Nothing was sent to the device.")
                .arg(start.presetPath, panel.hostText()));
        co_return std::nullopt;
    }
    const bool reported = co_await hooks.awaitFirstReport();
    if (!reported)
        co_return std::nullopt; // the loss has been reported
    // Opening a preset from the file manager must not silence the show: only
    // what differs is sent, unless a full load was asked for.
    if (!start.fullLoad) {
        const bool recalled = co_await RecallPresetFile(panel, link, slot, start.presetPath);
        if (!recalled)
            co_return std::nullopt;
        co_return QStringLiteral("Recall Changes Only");
    }
    const QString caption = loadCaption(start.presetPath);
    const bool loaded = co_await LoadPresetFile(panel, link, slot, start.presetPath, address);
    if (!loaded)
        co_return std::nullopt;
    co_return caption;
}

} // namespace veskar
