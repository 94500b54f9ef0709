#include "presets/save_preset.h"
#include "presets/code_page.h"
#include "presets/presets_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace veskar {

FileDialogRequest saveDialogRequest(const QString& programFolder) {
    FileDialogRequest request;
    request.filterDescription = QStringLiteral("Data files (*.vsk)");
    request.defaultSuffix = QStringLiteral("vsk");
    const QString data = programDataFolder(programFolder);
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

SaveResult writePresetFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // A shared show folder may let the operator change a file but not create
    // one beside it; the file is then written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // commit() does not notice a failed final flush (a full disk), so every
    // step is checked here and a failure abandons the temporary file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot save %1\r\n%2.\r\nThe preset was not saved.").arg(path, reason);
}

std::optional<QString> unstorableWarning(const PresetSetting& setting) {
    QStringList lines;
    const auto check = [&lines](const QString& field, const QString& text) {
        const QString lost = unstorableCharacters(text);
        if (!lost.isEmpty())
            lines << QStringLiteral("%1: %2").arg(field, lost);
    };
    check(QStringLiteral("Address"), setting.host);
    for (int n = 0; n < NameCount; ++n)
        check(QStringLiteral("%1 %2 name")
                  .arg(gainSide(n) == Side::Input ? QStringLiteral("Input")
                                                  : QStringLiteral("Output"))
                  .arg(gainChannel(n)),
              setting.names[static_cast<std::size_t>(n)]);
    if (lines.isEmpty())
        return std::nullopt;
    lines.prepend(
        QStringLiteral("A preset file cannot hold these characters; they will be saved as \"?\":"));
    return lines.join(QStringLiteral("\r\n"));
}

void SavePreset(Panel& panel, PresetSlot& slot) {
    const auto path = panel.prompts().saveFile(saveDialogRequest(panel.programFolder()));
    if (!path || path->isEmpty())
        return;
    const SlotLease lease(slot);
    if (!lease)
        return;
    const PresetSetting setting = settingOnPanel(panel);
    if (const auto warning = unstorableWarning(setting))
        panel.prompts().message(*warning);
    const SaveResult saved = writePresetFile(*path, encodePreset(setting));
    if (!saved.ok)
        panel.prompts().message(saveFailure(*path, saved.reason));
}

} // namespace veskar
