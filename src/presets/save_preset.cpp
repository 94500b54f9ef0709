#include "presets/save_preset.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace veskar {

FileDialogRequest saveDialogRequest(const QString& programFolder) {
    FileDialogRequest request;
    request.filterDescription = QStringLiteral("Data files (*.vsk)");
    request.filterPattern = QStringLiteral("*.vsk");
    request.defaultSuffix = QStringLiteral("vsk");
    const QString data = QDir(programFolder).filePath(QStringLiteral("Data"));
    request.initialFolder = QFileInfo(data).isDir() ? data : programFolder;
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

bool writePresetFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() does not notice a failed final flush (a full disk), so every
    // step is checked here and a failure abandons the temporary file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

void SavePreset(Panel& panel, PresetSlot& slot) {
    const auto path = panel.prompts().saveFile(saveDialogRequest(panel.programFolder()));
    if (!path || path->isEmpty())
        return;
    const SlotLease lease(slot);
    if (!lease)
        return;
    writePresetFile(*path, encodePreset(settingOnPanel(panel)));
}

} // namespace veskar
