// The scene cue's Go: a scene recalled as one step, or why not.
#include "control/device_controller.h"

#include "presets/recall.h"

namespace veskar {

Refused DeviceController::sceneGo(Origin origin) {
    const Scene* selected = m_scenes.list().selectedScene();
    if (!selected) {
        if (origin == Origin::Window)
            m_panel.showNote(Refusal::noSceneSelected().words());
        return Refusal::noSceneSelected();
    }
    // A copy: the recall reads the folder again, which replaces the list.
    const QString name = selected->name;
    return sceneRecall(name, origin);
}

Refused DeviceController::sceneRecall(const QString& name, Origin origin) {
    // Only the panel's own boxes ("No such Name", "Please Connect") are boxes;
    // the rest is a note, so that nothing waits for a key to be pressed.
    const auto refuse = [&](const Refusal& refusal) -> Refused {
        if (origin != Origin::Window)
            return refusal;
        if (refusal.box().isEmpty())
            m_panel.showNote(refusal.words());
        else
            m_panel.prompts().message(refusal.box());
        return refusal;
    };
    // A cue under way is left alone, its list too: a second Go is ignored.
    // Inside a connect the new link has not said hello yet.
    if (const Refused busy = mayStart(Procedure::Go))
        return refuse(*busy);
    m_scenes.rescan(); // a file taken away or rewritten since the list was drawn
    const int row = m_scenes.list().indexOf(name);
    if (row < 0)
        return refuse(Refusal::unknownScene(name));
    const Scene scene = m_scenes.list().scenes()[static_cast<std::size_t>(row)];
    if (!m_reported)
        return refuse(Refusal::notConnected());
    if (!scene.valid()) {
        // The show goes on: the next Go plays the scene after it.
        m_scenes.select(row);
        m_scenes.next();
        if (origin != Origin::Window) // the window's note is logged as it shows
            m_log.write(origin,
                        QStringLiteral("Go \u201c%1\u201d refused: %2").arg(name, *scene.problem));
        const auto words = SceneList::refusalText(scene.path);
        return refuse(Refusal::unreadableScene(*scene.problem, words.value_or(QString())));
    }
    m_log.write(origin, QStringLiteral("Go \u201c%1\u201d").arg(name));
    // The marker moves as the cue starts, not when it has finished.
    m_scenes.recalled(name);
    m_sceneGoing = true;
    bool finished = false;
    runAsStep(
        [&]() -> std::optional<QString> {
            finished = RecallPresetFile(m_panel, m_link, m_slot, scene.path);
            if (finished)
                return QStringLiteral("Recall \u201c%1\u201d").arg(name);
            return std::nullopt;
        },
        name);
    m_sceneGoing = false;
    Q_EMIT sceneProgress(finished ? QStringLiteral("%1: done").arg(name)
                                  : QStringLiteral("%1: did not finish").arg(name));
    if (!finished)
        return Refusal::notFinished(name);
    Q_EMIT sceneRecalled(name);
    return std::nullopt;
}

Refused DeviceController::recallChecked(const PresetSetting& preset, const QString& caption,
                                        Origin origin, const QString& progressName) {
    if (const Refused busy = mayStart(Procedure::Go))
        return busy;
    if (!acceptsChanges())
        return Refusal::notConnected();
    const SlotLease lease(m_slot);
    const OriginScope scope(*this, origin);
    bool finished = false;
    runAsStep(
        [&]() -> std::optional<QString> {
            finished = recallPreset(m_panel, m_link, preset);
            return finished ? std::optional<QString>(caption) : std::nullopt;
        },
        progressName);
    if (!finished)
        return Refusal::notFinished(progressName);
    return std::nullopt;
}

} // namespace veskar
