/*
 * Sets up the save dialog, reads the window into a PresetSetting and writes it to the chosen file.
 */
#include "presets/save_preset.h"
#include "presets/preset_write.h"
#include "presets/presets_folder.h"

namespace veskar {

FileDialogRequest saveDialogRequest(const QString& programFolder) {
    FileDialogRequest request;
    request.filterDescription = QStringLiteral("Data files (*.vsk)");
    request.defaultSuffix = QStringLiteral("vsk");
    const QString data = programDataFolder(programFolder);
    // The dialog opens in the program's Data folder when there is one; otherwise it opens in the
    // operator's presets folder, which is then created.
    request.initialFolder = data.isEmpty() ? userPresetsFolder() : data;
    request.confirmOverwrite = true;
    return request;
}

PresetSetting settingOnPanel(const Panel& panel) {
    PresetSetting setting;
    setting.host = panel.hostText();
    for (int n = 0; n < NameCount; ++n)
        setting.names[static_cast<std::size_t>(n)] = panel.channelName(n);
    for (int k = 0; k < CrosspointCount; ++k)
        setting.crosspoints[static_cast<std::size_t>(k)] = panel.crosspointValue(k) == 1 ? 1 : 0;
    for (int g = 0; g < GainCount; ++g)
        setting.gains[static_cast<std::size_t>(g)] = panel.gainEntry(g);
    return setting;
}

QCoro::Task<std::optional<QString>> SavePreset(Panel& panel, PresetSlot& slot) {
    const auto path = co_await panel.prompts().saveFile(saveDialogRequest(panel.programFolder()));
    if (!path || path->isEmpty())
        co_return std::nullopt;
    // The slot is taken only after the dialog, so a cancelled save never holds it; while another
    // task holds it, nothing is written.
    const SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Save")));
        co_return std::nullopt;
    }
    const PresetSetting setting = settingOnPanel(panel);
    // A warning does not stop the save: the file is still written.
    if (const auto warning = unstorableWarning(setting))
        panel.prompts().message(*warning);
    const SaveResult saved = writePresetFile(*path, encodePreset(setting));
    if (!saved.ok) {
        panel.prompts().message(saveFailure(*path, saved));
        co_return std::nullopt;
    }
    co_return path;
}

} // namespace veskar
