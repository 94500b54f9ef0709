#include "presets/load_preset.h"

#include "presets/load_commands.h"
#include "presets/loading_notice.h"
#include "presets/preset_reader.h"
#include "presets/presets_folder.h"
#include "presets/recall.h"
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

QString loadCaption(const QString& path) {
    return QStringLiteral("Load Preset %1").arg(QFileInfo(path).fileName());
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

// Sets a crosspoint or a gain list as the load's step says: quietly back to
// off or "0" first, then, when the step sends, to its value through the
// control's handler, which sends it, and waits for the answer.
Step loadControl(Panel& panel, DeviceChannel& link, const LoadStep& step) {
    const bool crosspoint = step.kind == LoadStep::Kind::Crosspoint;
    {
        FlagFor quiet(panel.variables().SendEnabled, false);
        if (crosspoint)
            panel.setCrosspointValue(step.index, 0);
        else
            panel.setGainEntry(step.index, NeutralGainEntry);
    }
    if (!step.sends)
        return Step::Go;
    if (crosspoint)
        panel.setCrosspointValue(step.index, step.value);
    else
        panel.setGainEntry(step.index, step.value);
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
    QFile file;
    if (QString reason; !openPresetFile(file, path, reason)) {
        panel.prompts().message(presetUnreadable(path, reason));
        return std::nullopt;
    }
    PresetRead read = readPreset(file);
    if (!read) {
        panel.prompts().message(presetRefusal(path, read.problem));
        return std::nullopt;
    }
    return std::move(read.setting);
}

std::optional<QString> LoadPreset(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                  PresetAddress address) {
    const auto path = choosePresetFile(panel);
    if (path && LoadPresetFile(panel, link, slot, *path, address))
        return path;
    return std::nullopt;
}

bool LoadPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, const QString& path,
                    PresetAddress address) {
    SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Load")));
        return false;
    }
    // The whole file is checked before anything goes out: a short or broken
    // file must not leave the device wiped by "All Off" and half loaded.
    const auto read = readCheckedPreset(panel, path);
    if (!read)
        return false;
    const PresetSetting& preset = *read;
    if (panel.protectedOutputs().any()) {
        // "All Off" would silence the protected outputs too.
        if (address == PresetAddress::Use)
            panel.setHostText(preset.host);
        return recallPreset(panel, link, preset, protectedLoadText() + QStringLiteral("\r\n"));
    }
    LoadingNotice notice(panel);
    if (address == PresetAddress::Use)
        panel.setHostText(preset.host);
    notice.show();

    bool named = false;
    for (const LoadStep& step : fullLoadSteps(preset)) {
        if (step.kind != LoadStep::Kind::Command) {
            if (!named) {
                for (int n = 0; n < NameCount; ++n)
                    panel.setChannelName(n, preset.names[static_cast<std::size_t>(n)]);
                named = true;
            }
            if (loadControl(panel, link, step) == Step::Stop)
                return false;
        } else if (step.command == StatusCommand) {
            // The report is read while the device settles; nothing waits for it.
            lease.release();
            link.send(step.command);
            return link.Pause(link.timings().loadPauseMs / 1000.0) && link.isConnected();
        } else if (sendAcknowledged(link, step.command) == Step::Stop) {
            return false;
        }
    }
    return false;
}

} // namespace veskar
