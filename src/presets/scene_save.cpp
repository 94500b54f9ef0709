#include "presets/scene_save.h"

#include "presets/preset_write.h"
#include "presets/save_preset.h"

#include <QDir>
#include <QFileInfo>

namespace veskar {

bool SaveScene(Panel& panel, PresetSlot& slot, const SceneList& scenes, const QString& name,
               const std::function<bool(const QString& name)>& confirmReplace) {
    if (const auto problem = SceneList::nameProblem(name)) {
        panel.prompts().message(
            QStringLiteral("Cannot save the scene \"%1\".\r\n%2").arg(name.trimmed(), *problem));
        return false;
    }
    if (scenes.folder().isEmpty() || !QFileInfo(scenes.folder()).isDir()) {
        panel.prompts().message(QStringLiteral("Cannot save the scene: the folder %1 is not there.")
                                    .arg(QDir::toNativeSeparators(scenes.folder())));
        return false;
    }
    const QString base = SceneList::sceneFileName(name);
    const QString path = scenes.pathFor(base);
    if (QFileInfo::exists(path) && !(confirmReplace && confirmReplace(base)))
        return false;
    const SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Save")));
        return false;
    }
    const PresetSetting setting = settingOnPanel(panel);
    if (const auto warning = unstorableWarning(setting))
        panel.prompts().message(*warning);
    const SaveResult saved = writePresetFile(path, encodePreset(setting));
    if (!saved.ok)
        panel.prompts().message(saveFailure(path, saved));
    return saved.ok;
}

} // namespace veskar
