#include "presets/load_preset.h"

#include "presets/preset_reader.h"
#include "protocol/commands.h"

#include <QFile>
#include <QFileInfo>

namespace veskar {

FileDialogRequest loadDialogRequest(const QString& programFolder) {
    FileDialogRequest request;
    request.filterDescription = QStringLiteral("VESKAR24 switcher files (*.vsk)");
    request.filterPattern = QStringLiteral("*.vsk");
    request.initialFolder = programFolder;
    request.mustExist = true;
    return request;
}

bool presetFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

namespace {

// Hides the loading notice on every way out once it has been shown.
class LoadingNotice {
public:
    explicit LoadingNotice(Panel& panel) : m_panel(panel) {}
    ~LoadingNotice() {
        if (m_shown)
            m_panel.setLoadingNoticeVisible(false);
    }
    LoadingNotice(const LoadingNotice&) = delete;
    LoadingNotice& operator=(const LoadingNotice&) = delete;
    void show() {
        m_panel.setLoadingNoticeVisible(true);
        m_shown = true;
    }

private:
    Panel& m_panel;
    bool m_shown = false;
};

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
    ProgramVariables& vars = panel.variables();
    vars.SendEnabled = false;
    panel.setCrosspointValue(k, 0);
    vars.SendEnabled = true;
    if (value != 1)
        return Step::Go;
    panel.setCrosspointValue(k, 1); // the handler sends it
    link.startWatchdog();
    return answered(link);
}

Step loadGain(Panel& panel, DeviceChannel& link, int g, int entry) {
    ProgramVariables& vars = panel.variables();
    vars.SendEnabled = false;
    panel.setGainEntry(g, NeutralGainEntry);
    vars.SendEnabled = true;
    // Entry -1 selects nothing and the neutral entry changes nothing: neither
    // sends a command, so neither may wait for an answer.
    if (entry == -1 || entry == NeutralGainEntry)
        return Step::Go;
    panel.setGainEntry(g, entry); // the handler sends it
    link.startWatchdog();
    return answered(link);
}

} // namespace

void LoadPreset(Panel& panel, DeviceChannel& link, PresetSlot& slot) {
    const auto path = panel.prompts().openFile(loadDialogRequest(panel.programFolder()));
    if (!path || path->isEmpty())
        return;
    if (!presetFileExists(*path)) {
        panel.prompts().message(QStringLiteral("No such Name"));
        return;
    }
    ProgramVariables& vars = panel.variables();
    vars.PresetPath = path->toStdString();

    SlotLease lease(slot);
    if (!lease)
        return;
    QFile file(QString::fromStdString(vars.PresetPath));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The whole file is checked before anything goes out: a short or broken
    // file must not leave the device wiped by "All Off" and half loaded.
    const PresetRead read = readPreset(file);
    file.close();
    if (!read) {
        panel.prompts().message(presetRefusal(*path, read.problem));
        return;
    }
    const PresetSetting& preset = *read.setting;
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
