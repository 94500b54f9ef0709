// The File menu's procedures and the start from the command line, each one
// step of the device's.
#include "control/device_controller.h"

#include "presets/load_preset.h"
#include "presets/recall.h"
#include "presets/save_preset.h"

namespace veskar {

namespace {

// `file` is the controller's, which outlives the procedure.
QCoro::Task<std::optional<QString>> loadSteps(Panel& panel, DeviceChannel& link, PresetSlot& slot,
                                              PresetAddress address, QString& file) {
    // LoadPreset yields the file's path, or nothing when no preset was loaded; then the step has
    // no result and the controller's file is left as it was.
    const auto path = co_await LoadPreset(panel, link, slot, address);
    if (!path)
        co_return std::nullopt;
    file = *path;
    // The step's result is the caption made from the path just stored in the controller's file.
    co_return loadCaption(*path);
}

QCoro::Task<> saveSteps(Panel& panel, PresetSlot& slot, QString& file) {
    const auto path = co_await SavePreset(panel, slot);
    if (path)
        file = *path;
}

QCoro::Task<std::optional<QString>> recallSteps(Panel& panel, DeviceChannel& link,
                                                PresetSlot& slot) {
    // Only a recall that reports success gives the step its fixed caption; a false result gives
    // none.
    const bool recalled = co_await RecallChangesOnly(panel, link, slot);
    if (!recalled)
        co_return std::nullopt;
    co_return QStringLiteral("Recall Changes Only");
}

// An already finished task, so a refused File item still hands its caller something to await.
QCoro::Task<> nothing() {
    co_return;
}

} // namespace

// startsFileItem decides whether a Load may begin now; when it refuses, nothing runs and the
// returned task ends at once.
QCoro::Task<> DeviceController::loadPreset(PresetAddress address) {
    if (!startsFileItem(Procedure::Load))
        return nothing();
    return owned(runAsStep(
        [this, address] { return loadSteps(m_panel, m_link, m_slot, address, m_presetFile); },
        Actor::window()));
}

QCoro::Task<> DeviceController::recallChangesOnly() {
    if (!startsFileItem(Procedure::Recall))
        return nothing();
    return owned(
        runAsStep([this] { return recallSteps(m_panel, m_link, m_slot); }, Actor::window()));
}

// Unlike Load and Recall, saving is not wrapped in runAsStep and is given no device channel.
QCoro::Task<> DeviceController::savePreset() {
    if (!startsFileItem(Procedure::Save))
        return nothing();
    return owned(saveSteps(m_panel, m_slot, m_presetFile));
}

// No startsFileItem check here: the command-line start is owned at once and runs in its own
// coroutine.
QCoro::Task<> DeviceController::startFrom(PresetStart start,
                                          std::function<QCoro::Task<>()> pressConnect) {
    return owned(startSteps(std::move(start), std::move(pressConnect)));
}

QCoro::Task<> DeviceController::startSteps(PresetStart start,
                                           std::function<QCoro::Task<>()> pressConnect) {
    const Actor actor = Actor::commandLine();
    ActorPanel panel = panelFor(actor);
    // The step starts from what the device held when it first reported, not
    // from before there was a connection.
    std::optional<MatrixSetting> before;
    // The hooks and the step's lambda hold references into this coroutine's frame (before, panel,
    // start, hooks), which lives until the co_await below finishes.
    const StartHooks hooks{std::move(pressConnect),
                           [this, &before]() -> QCoro::Task<bool> { return firstReport(before); },
                           [this] { return m_link.closing(); }};
    co_await runAsStep(
        [this, &panel, &start, &hooks] {
            return StartFromCommandLine(panel, m_link, m_slot, start, hooks);
        },
        actor, {}, &before);
}

QCoro::Task<bool> DeviceController::firstReport(std::optional<MatrixSetting>& before) {
    // The report awaited is keyed to the link's current status serial; without one, `before` stays
    // empty and the hook answers false.
    const bool reported = co_await m_link.awaitReport(m_link.lastStatusSerial());
    if (!reported)
        co_return false;
    before = m_link.confirmed();
    co_return true;
}

} // namespace veskar
