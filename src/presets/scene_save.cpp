/*
 * Saves what the panel shows as a scene file, after a chain of refusals. A bad name or a missing
 * scene folder stops with a message, an existing file needs a yes from confirmReplace, and a
 * preset slot that is in use stops with a note. Only then is the panel's setting read, warned
 * about if it cannot be stored whole, encoded and written.
 */
#include "presets/scene_save.h"

#include "presets/preset_write.h"
#include "presets/save_preset.h"

#include <QDir>
#include <QFileInfo>

namespace veskar {

QCoro::Task<bool> SaveScene(Panel& panel, PresetSlot& slot, const SceneList& scenes, QString name,
                            std::function<QCoro::Task<bool>(QString name)> confirmReplace) {
    if (const auto problem = SceneList::nameProblem(name)) {
        panel.prompts().message(
            QStringLiteral("Cannot save the scene \"%1\".\r\n%2").arg(name.trimmed(), *problem));
        co_return false;
    }
    // A folder that was never set and one removed since it was set are refused alike.
    if (scenes.folder().isEmpty() || !QFileInfo(scenes.folder()).isDir()) {
        panel.prompts().message(QStringLiteral("Cannot save the scene: the folder %1 is not there.")
                                    .arg(QDir::toNativeSeparators(scenes.folder())));
        co_return false;
    }
    const QString base = SceneList::sceneFileName(name);
    // Taken again after the answer: the folder may have changed meanwhile.
    if (QFileInfo::exists(scenes.pathFor(base))) {
        // With no way to ask, an existing scene is never replaced.
        if (!confirmReplace)
            co_return false;
        const bool replace = co_await confirmReplace(base);
        if (!replace)
            co_return false;
    }
    const QString path = scenes.pathFor(base);
    // The lease is held to the end of the coroutine, across the write; when it is not granted, the
    // save stops with a note instead of a dialog.
    const SlotLease lease(slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Save")));
        co_return false;
    }
    // The setting is read after the lease and after any answer, so it is what the panel shows when
    // the file is written.
    const PresetSetting setting = settingOnPanel(panel);
    // The warning does not stop the save; the file is still written.
    if (const auto warning = unstorableWarning(setting))
        panel.prompts().message(*warning);
    const SaveResult saved = writePresetFile(path, encodePreset(setting));
    if (!saved.ok)
        panel.prompts().message(saveFailure(path, saved));
    co_return saved.ok;
}

} // namespace veskar
