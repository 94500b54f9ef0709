// The scene cue's Go: a scene recalled as one step, or why not.
#include "control/device_controller.h"

#include "presets/load_preset.h"
#include "presets/preset_slot.h"
#include "presets/recall.h"

namespace veskar {

QCoro::Task<Refused> DeviceController::sceneGo(Actor actor) {
    const Scene* selected = m_scenes.list().selectedScene();
    if (!selected) {
        if (actor.origin == Origin::Window)
            noteFor(actor, Refusal::noSceneSelected().words());
        return owned(recallScene({}, std::move(actor)), Refused(Refusal::noSceneSelected()));
    }
    // A copy: the recall reads the folder again, which replaces the list.
    return sceneRecall(selected->name, std::move(actor));
}

QCoro::Task<Refused> DeviceController::sceneRecall(QString name, Actor actor) {
    return owned(recallScene(std::move(name), std::move(actor)), Refused(Refusal::notFinished({})));
}

QCoro::Task<Refused> DeviceController::recallScene(QString name, Actor actor) {
    if (name.isEmpty() && !m_scenes.list().selectedScene())
        co_return Refusal::noSceneSelected(); // told by sceneGo()
    ActorPanel panel = panelFor(actor);
    // Only the panel's own boxes ("No such Name", "Please Connect") are boxes;
    // the rest is a note, so that nothing waits for a key to be pressed.
    const bool window = actor.origin == Origin::Window;
    const auto refuse = [&](const Refusal& refusal) -> Refused {
        if (!window)
            return refusal;
        if (refusal.box().isEmpty())
            panel.showNote(refusal.words());
        else
            panel.prompts().message(refusal.box());
        return refusal;
    };
    // A cue under way is left alone, its list too: a second Go is ignored.
    // Inside a connect the new link has not said hello yet.
    if (const Refused busy = mayStart(Procedure::Go))
        co_return refuse(*busy);
    m_scenes.rescan(); // a file taken away or rewritten since the list was drawn
    const int row = m_scenes.list().indexOf(name);
    if (row < 0)
        co_return refuse(Refusal::unknownScene(name));
    const Scene scene = m_scenes.list().scenes()[static_cast<std::size_t>(row)];
    if (!m_reported)
        co_return refuse(Refusal::notConnected());
    if (!scene.valid()) {
        // The show goes on: the next Go plays the scene after it.
        m_scenes.select(row);
        m_scenes.next();
        if (!window) // the window's note is logged as it shows
            logStep(actor,
                    QStringLiteral("Go \u201c%1\u201d refused: %2").arg(name, *scene.problem));
        const auto words = SceneList::refusalText(scene.path);
        co_return refuse(Refusal::unreadableScene(*scene.problem, words.value_or(QString())));
    }
    logStep(actor, QStringLiteral("Go \u201c%1\u201d").arg(name));
    // The marker moves as the cue starts, not when it has finished; so does
    // the list's line.
    m_scenes.recalled(name);
    m_sceneGoing = true;
    Q_EMIT sceneProgress(SceneCue::goingText(name));
    bool finished = false;
    std::size_t left = 0;
    co_await runAsStep(
        [this, &panel, &finished, &left, &scene, &name]() -> QCoro::Task<std::optional<QString>> {
            return sceneSteps(panel, finished, left, scene.path, name);
        },
        actor, name);
    m_sceneGoing = false;
    if (!finished) {
        Q_EMIT sceneProgress(QStringLiteral("%1: did not finish").arg(name));
        co_return Refusal::notFinished(name);
    }
    // Answered "OK" throughout and still not what the scene holds: not done,
    // and no subscriber is told it was.
    if (left > 0) {
        Q_EMIT sceneProgress(QStringLiteral("%1: still differs").arg(name));
        co_return Refusal::stillDiffers(name, left);
    }
    Q_EMIT sceneProgress(QStringLiteral("%1: done").arg(name));
    Q_EMIT sceneRecalled(name);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DeviceController::sceneSteps(Panel& panel, bool& finished,
                                                                 std::size_t& left, QString path,
                                                                 QString name) {
    SlotLease lease(m_slot);
    if (!lease) {
        panel.showNote(slotTakenMessage(QStringLiteral("Recall")));
        co_return std::nullopt;
    }
    // A partly recalled preset would leave the device neither here nor there.
    const std::optional<PresetSetting> preset = readCheckedPreset(panel, path);
    if (!preset)
        co_return std::nullopt;
    const std::optional<DifferenceOutcome> outcome =
        co_await recallPresetOutcome(panel, m_link, *preset);
    if (!outcome)
        co_return std::nullopt;
    finished = true;
    left = outcome->left.size();
    co_return QStringLiteral("Recall \u201c%1\u201d").arg(name);
}

QCoro::Task<Refused> DeviceController::recallChecked(PresetSetting preset, QString caption,
                                                     Actor actor, QString progressName) {
    return owned(recallCheckedSteps(std::move(preset), std::move(caption), std::move(actor),
                                    std::move(progressName)),
                 Refused(Refusal::notFinished({})));
}

QCoro::Task<Refused> DeviceController::recallCheckedSteps(PresetSetting preset, QString caption,
                                                          Actor actor, QString progressName) {
    if (const Refused busy = mayStart(Procedure::Go))
        co_return busy;
    if (!acceptsChanges())
        co_return Refusal::notConnected();
    const SlotLease lease(m_slot);
    ActorPanel panel = panelFor(actor);
    std::optional<DifferenceOutcome> outcome;
    co_await runAsStep(
        [this, &panel, &preset, &outcome, &caption]() -> QCoro::Task<std::optional<QString>> {
            return checkedSteps(panel, outcome, preset, caption);
        },
        actor, progressName);
    if (!outcome)
        co_return Refusal::notFinished(progressName);
    // Answered "OK" throughout and still not what was asked: not done.
    if (!outcome->left.empty())
        co_return Refusal::stillDiffers(progressName, outcome->left.size());
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>>
DeviceController::checkedSteps(Panel& panel, std::optional<DifferenceOutcome>& outcome,
                               PresetSetting preset, QString caption) {
    outcome = co_await recallPresetOutcome(panel, m_link, std::move(preset));
    if (!outcome)
        co_return std::nullopt;
    co_return caption;
}

} // namespace veskar
