#include "presets/load_preset.h"

#include "presets/loading_notice.h"
#include "presets/preset_reader.h"
#include "presets/presets_folder.h"
#include "protocol/commands.h"

#include <QFile>
#include <QFileInfo>

namespace veskar {

FileDialogRequest loadDialogRequest(const QString& programFolder) {
    FileDialogRequest request;
    request.filterDescription = QStringLiteral("VESKAR24 switcher files (*.vsk)");
    request.initialFolder =
        programDataFolder(programFolder).isEmpty() ? userPresetsFolder() : programFolder;
    request.mustExist = true;
    return request;
}

bool presetFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

namespace {

enum class Step { Go, Stop };

// After a command the load waits for: the answer came and the link is up.
Step answered(DeviceChannel& link) {
    if (!link.AckWait())
        return Step::Stop; // closing
    return link.isConnected() ? Step::Go : Step::Stop;
}

Step sendAcknowledged(DeviceChannel& link, std::string_view command) {
    link.startWatchdog();
    link.send(command); // a link that is down fails here; the wait then ends at once
    return answered(link);
}

Step loadCrosspoint(Panel& panel, DeviceChannel& link, int k, int value) {
    {
        FlagFor quiet(panel.variables().SendEnabled, false);
        panel.setCrosspointValue(k, 0);
    }
    if (value != 1)
        return Step::Go;
    panel.setCrosspointValue(k, 1); // the handler sends it
    link.startWatchdog();
    return answered(link);
}

Step loadGain(Panel& panel, DeviceChannel& link, int g, int entry) {
    {
        FlagFor quiet(panel.variables().SendEnabled, false);
        panel.setGainEntry(g, NeutralGainEntry);
    }
    // Entry -1 selects nothing and the neutral entry changes nothing: neither
    // sends a command, so neither may wait for an answer.
    if (entry == -1 || entry == NeutralGainEntry)
        return Step::Go;
    panel.setGainEntry(g, entry); // the handler sends it
    link.startWatchdog();
    return answered(link);
}

} // namespace

std::optional<QString> choosePresetFile(Panel& panel) {
    const auto path = panel.prompts().openFile(loadDialogRequest(panel.programFolder()));
    if (!path || path->isEmpty())
        return std::nullopt;
    if (!presetFileExists(*path)) {
        panel.prompts().message(QStringLiteral("No such Name"));
        return std::nullopt;
    }
    return path;
}

std::optional<PresetSetting> readCheckedPreset(Panel& panel, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    PresetRead read = readPreset(file);
    if (!read) {
        panel.prompts().message(presetRefusal(path, read.problem));
        return std::nullopt;
    }
    return std::move(read.setting);
}

void LoadPreset(Panel& panel, DeviceChannel& link, PresetSlot& slot) {
    if (const auto path = choosePresetFile(panel))
        LoadPresetFile(panel, link, slot, *path);
}

void LoadPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, const QString& path) {
    ProgramVariables& vars = panel.variables();
    vars.PresetPath = path;

    SlotLease lease(slot);
    if (!lease) {
        panel.prompts().message(slotTakenMessage(QStringLiteral("Load")));
        return;
    }
    // The whole file is checked before anything goes out: a short or broken
    // file must not leave the device wiped by "All Off" and half loaded.
    const auto read = readCheckedPreset(panel, vars.PresetPath);
    if (!read)
        return;
    const PresetSetting& preset = *read;
    LoadingNotice notice(panel);
    if (!vars.SkipHostOnLoad)
        panel.setHostText(preset.host);
    notice.show();

    if (sendAcknowledged(link, AllOffCommand) == Step::Stop ||
        sendAcknowledged(link, AllZeroCommand) == Step::Stop)
        return;
    for (int n = 0; n < NameCount; ++n)
        panel.setChannelName(n, preset.names[static_cast<std::size_t>(n)]);
    for (int k = 0; k < CrosspointCount; ++k)
        if (loadCrosspoint(panel, link, k, preset.crosspoints[static_cast<std::size_t>(k)]) ==
            Step::Stop)
            return;
    for (int g = 0; g < GainCount; ++g)
        if (loadGain(panel, link, g, preset.gains[static_cast<std::size_t>(g)]) == Step::Stop)
            return;
    lease.release();

    link.send(StatusCommand);
    link.Pause(2.0);
}

} // namespace veskar
