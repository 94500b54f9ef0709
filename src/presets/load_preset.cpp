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

std::optional<QString> usePresetAddress(Panel& panel, const QString& host) {
    auto refused = panel.refusesPresetAddress(host);
    if (!refused)
        panel.setHostText(host);
    return refused;
}

bool presetFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

namespace {

// Sets a crosspoint or a gain list as the load's step says: quietly back to
// off or "0" first, then, when the step sends, to its value through the
// control's handler, which sends it. True when an answer is now owed.
// Plain functions, awaited by the load itself: a task per command would
// cost a load of 627 commands as much as the commands.
bool loadControl(Panel& panel, DeviceChannel& link, const LoadStep& step) {
    const bool crosspoint = step.kind == LoadStep::Kind::Crosspoint;
    {
        FlagFor quiet(panel.variables().SendEnabled, false);
        if (crosspoint)
            panel.setCrosspointValue(step.index, 0);
        else
            panel.setGainEntry(step.index, NeutralGainEntry);
    }
    if (!step.sends)
        return false;
    if (crosspoint)
        panel.setCrosspointValue(step.index, step.value);
    else
        panel.setGainEntry(step.index, step.value);
    link.startWatchdog();
    return true;
}

void sendCommand(DeviceChannel& link, std::string_view command) {
    link.startWatchdog();
    link.send(command); // a link that is down fails here; the wait then ends at once
}

} // namespace

QCoro::Task<std::optional<QString>> choosePresetFile(Panel& panel) {
    const auto path = co_await panel.prompts().openFile(loadDialogRequest(panel.programFolder()));
    if (!path || path->isEmpty())
        co_return std::nullopt;
    if (!presetFileExists(*path)) {
        panel.prompts().message(QStringLiteral("No such Name"));
        co_return std::nullopt;
    }
    co_return path;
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

QCoro::Task<std::optional<QString>> LoadPreset(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                               PresetAddress address) {
    const auto path = co_await choosePresetFile(panel);
    if (!path)
        co_return std::nullopt;
    const bool loaded = co_await LoadPresetFile(panel, link, slot, *path, address);
    if (!loaded)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<bool> LoadPresetFile(Panel& panel, DeviceChannel& link, PresetSlot& slot, QString path,
                                 PresetAddress address) {
    SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Load")));
        co_return false;
    }
    // The whole file is checked before anything goes out: a short or broken
    // file must not leave the device wiped by "All Off" and half loaded.
    const auto read = readCheckedPreset(panel, path);
    if (!read)
        co_return false;
    const PresetSetting& preset = *read;
    // The note of an address the page keeps is the first of the load's.
    std::optional<QString> kept;
    if (address == PresetAddress::Use)
        kept = usePresetAddress(panel, preset.host);
    if (panel.protectedOutputs().any()) {
        // "All Off" would silence the protected outputs too.
        QString preface = protectedLoadText() + QStringLiteral("\r\n");
        if (kept)
            preface.prepend(*kept + QStringLiteral("\r\n"));
        co_return co_await recallPreset(panel, link, preset, preface);
    }
    if (kept)
        panel.showNote(*kept);
    LoadingNotice notice(panel);
    notice.show();

    bool named = false;
    const std::vector<LoadStep> steps = fullLoadSteps(preset);
    for (const LoadStep& step : steps) {
        if (step.kind != LoadStep::Kind::Command) {
            if (!named) {
                for (int n = 0; n < NameCount; ++n)
                    panel.setChannelName(n, preset.names[static_cast<std::size_t>(n)]);
                named = true;
            }
            if (!loadControl(panel, link, step))
                continue;
        } else if (step.command == StatusCommand) {
            // The report is read while the device settles; nothing waits for it.
            lease.release();
            link.send(step.command);
            const bool settled = co_await link.Pause(link.timings().loadPauseMs / 1000.0);
            const bool up = settled && link.isConnected();
            co_return up;
        } else {
            sendCommand(link, step.command);
        }
        // The answer came (false: closing) and the link is up.
        const bool answered = co_await link.AckWait();
        if (!answered || !link.isConnected())
            co_return false;
    }
    co_return false;
}

} // namespace veskar
