// How the device's steps are composed, taken back and made again.
#include "control/device_controller.h"

#include "link/procedure_stacks.h"
#include "presets/loading_notice.h"
#include "presets/preset_diff.h"
#include "presets/recall.h"

#include <QScopeGuard>

#include <utility>

namespace veskar {

void DeviceController::recordStep(UndoStep step) {
    // Its name says what ran inside it too: undo takes all of it back.
    for (const QString& inner : std::exchange(m_innerSteps, {}))
        step.caption += QStringLiteral(" + ") + inner;
    if (step.before == step.after)
        return;
    Q_EMIT stepRecorded();
    logStep(step.caption);
    m_history.record(std::move(step));
    tellHistory();
    Q_EMIT stepTaken(m_origin);
}

void DeviceController::runAsStep(const StepProcedure& procedure, const QString& progressName,
                                 const std::optional<MatrixSetting>* from) {
    // One run inside another (a recall chosen while a load lets the device
    // settle) is part of the outer one's step.
    const bool inner = m_link.inProcedure();
    if (!inner) {
        m_innerSteps.clear();
        m_stepStack = ProcedureStacks::currentStack();
    }
    const auto ended = qScopeGuard([this] { tellBusy(); }); // once the scope below has ended
    // Run beside it on another stack, the outer one still waits for it.
    std::optional<ProcedureStacks::Hold> outer;
    if (inner)
        outer.emplace(m_stepStack);
    DeviceLink::ProcedureScope scope(m_link);
    tellBusy();
    const QString outerName = m_stepName;
    if (!progressName.isEmpty())
        m_stepName = progressName;
    const auto caption = procedure();
    m_stepName = outerName;
    if (caption && inner) {
        logStep(*caption);
        m_innerSteps << *caption;
        return;
    }
    // Only what the device confirmed, on this connection, is a step. It
    // starts where the procedure found the device, not where the panel last
    // saw it: undo must not take back what others did in between.
    const MatrixSetting* before = from ? (*from ? &**from : nullptr) : &m_link.procedureBefore();
    if (caption && before && m_link.isConnected())
        recordStep({*caption, *before, m_link.confirmed()});
    m_innerSteps.clear();
}

Refused DeviceController::undo() {
    return takeStep(true);
}

Refused DeviceController::redo() {
    return takeStep(false);
}

Refused DeviceController::takeStep(bool back) {
    const QString action = back ? QStringLiteral("Undo") : QStringLiteral("Redo");
    // A load still settling or a recall under way is not a step yet.
    if (Refused refused = mayStart(back ? Procedure::Undo : Procedure::Redo)) {
        m_panel.showNote(refused->words());
        return refused;
    }
    const auto ended = qScopeGuard([this] { tellBusy(); }); // once the scope below has ended
    const SlotLease lease(m_slot);
    DeviceLink::ProcedureScope scope(m_link);
    tellBusy();
    // A change of the operator's still unanswered becomes a step first: the
    // step taken back must be the latest one.
    // Ended by a loss (which has said so and cleared the history) or by the
    // panel closing: never told as done.
    if (!m_link.AckWait() || !m_link.isConnected())
        return Refusal::notConnected();
    const UndoStep* next = back ? m_history.nextUndo() : m_history.nextRedo();
    if (!next)
        return Refusal::nothingToUndo();
    const UndoStep step = *next;
    m_stepName = action + QLatin1Char(' ') + step.caption;
    DifferenceOutcome outcome;
    {
        // Gone before the note: the step has ended.
        LoadingNotice notice(m_panel);
        notice.show();
        // Only what the step changed: a route or gain someone else set on the
        // device since then is theirs, and stays.
        outcome =
            sendDifference(m_panel, m_link, back ? step.before : step.after, {}, protectedOutputs(),
                           [&step](int item) { return step.touches(item); });
    }
    m_stepName.clear();
    if (!outcome.finished)
        return Refusal::notConnected();
    if (back)
        m_history.undone();
    else
        m_history.redone();
    tellHistory();
    Q_EMIT stepTaken(m_origin);
    logStep(QStringLiteral("%1 %2: %3 sent, %4 skipped as protected, %5 left")
                .arg(action, step.caption)
                .arg(outcome.sent)
                .arg(outcome.skipped)
                .arg(outcome.left.size()));
    m_panel.showNote(outcomeText(
        QStringLiteral("%1 %2: %3")
            .arg(action, step.caption, recalledText(outcome.sent).section(QStringLiteral(": "), 1)),
        outcome));
    return std::nullopt;
}

} // namespace veskar

namespace veskar {

void DeviceController::restoreLastKnown() {
    if (!m_offer.offered() || !m_link.isConnected()) {
        m_offer.keep();
        return;
    }
    if (const Refused refused = mayStart(Procedure::Restore)) {
        m_panel.showNote(refused->words());
        return;
    }
    const SlotLease lease(m_slot);
    // Send what the offer counted and Differences… listed, not a file that
    // may have been edited since.
    const auto known = m_offer.take();
    DifferenceOutcome outcome;
    runAsStep(
        [&]() -> std::optional<QString> {
            LoadingNotice notice(m_panel);
            notice.show();
            outcome = sendDifference(m_panel, m_link, matrixOf(*known), {}, protectedOutputs());
            if (!outcome.finished)
                return std::nullopt;
            for (int n = 0; n < NameCount; ++n)
                m_panel.setChannelName(n, known->names[static_cast<std::size_t>(n)]);
            return QStringLiteral("Restore Last Known Setting");
        },
        QStringLiteral("Restore"));
    if (outcome.finished)
        m_panel.showNote(
            outcomeText(QStringLiteral("Restore Last Known Setting: %1")
                            .arg(recalledText(outcome.sent).section(QStringLiteral(": "), 1)),
                        outcome));
    m_offer.save();
}

} // namespace veskar
