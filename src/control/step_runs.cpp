// How the device's steps are composed, taken back and made again.
#include "control/device_controller.h"

#include "presets/loading_notice.h"
#include "presets/preset_diff.h"
#include "presets/recall.h"

#include <QScopeGuard>

#include <utility>

namespace veskar {

void DeviceController::recordStep(UndoStep step, const Actor& actor) {
    // Its name says what ran inside it too: undo takes all of it back.
    for (const QString& inner : std::exchange(m_innerSteps, {}))
        step.caption += QStringLiteral(" + ") + inner;
    if (step.before == step.after)
        return;
    Q_EMIT stepRecorded();
    logStep(actor, step.caption);
    m_history.record(std::move(step));
    tellHistory();
    Q_EMIT stepTaken(actor.origin);
}

QCoro::Task<> DeviceController::runAsStep(StepProcedure procedure, Actor actor,
                                          QString progressName,
                                          const std::optional<MatrixSetting>* from) {
    // One run while another's step is open (a recall chosen while a load lets
    // the device settle) is part of that step.
    const bool inner = m_link.inProcedure();
    if (!inner)
        m_innerSteps.clear();
    else
        ++m_joined;
    const auto ended = qScopeGuard([this, inner] {
        if (inner && --m_joined == 0)
            m_link.waits().poke(); // the open step may be recorded now
        tellBusy();
    });
    DeviceLink::ProcedureScope scope(m_link);
    tellBusy();
    if (!inner) {
        // A change of the operator's still unanswered becomes a step of its
        // own first, in the operator's name, not part of this one.
        const bool answered = co_await m_link.AckWait();
        if (!answered && m_link.closing())
            co_return;
    }
    const QString outerName = m_stepName;
    if (!progressName.isEmpty())
        m_stepName = progressName;
    const auto caption = co_await procedure();
    m_stepName = outerName;
    if (caption && inner) {
        logStep(actor, *caption);
        m_innerSteps << *caption;
        co_return;
    }
    // The step is whole once every procedure that joined it has ended; the
    // device goes on meanwhile, and so does every other.
    if (m_joined > 0)
        co_await m_link.waits().until([this] { return m_joined == 0; });
    // Only what the device confirmed, on this connection, is a step. It
    // starts where the procedure found the device, not where the panel last
    // saw it: undo must not take back what others did in between.
    const MatrixSetting* before = from ? (*from ? &**from : nullptr) : &m_link.procedureBefore();
    if (caption && before && m_link.isConnected() && !m_link.closing())
        recordStep({*caption, *before, m_link.confirmed()}, actor);
    m_innerSteps.clear();
}

QCoro::Task<Refused> DeviceController::undo(Actor actor) {
    return owned(takeStep(true, std::move(actor)), Refused(Refusal::notFinished({})));
}

QCoro::Task<Refused> DeviceController::redo(Actor actor) {
    return owned(takeStep(false, std::move(actor)), Refused(Refusal::notFinished({})));
}

QCoro::Task<Refused> DeviceController::takeStep(bool back, Actor actor) {
    const QString action = back ? QStringLiteral("Undo") : QStringLiteral("Redo");
    ActorPanel panel = panelFor(actor);
    // A load still settling or a recall under way is not a step yet.
    if (Refused refused = mayStart(back ? Procedure::Undo : Procedure::Redo)) {
        panel.showNote(refused->words());
        co_return refused;
    }
    const auto ended = qScopeGuard([this] { tellBusy(); }); // once the scope below has ended
    const SlotLease lease(m_slot);
    DeviceLink::ProcedureScope scope(m_link);
    tellBusy();
    // A change of the operator's still unanswered becomes a step first: the
    // step taken back must be the latest one.
    // Ended by a loss (which has said so and cleared the history) or by the
    // panel closing: never told as done.
    const bool answered = co_await m_link.AckWait();
    if (!answered || !m_link.isConnected())
        co_return Refusal::notConnected();
    const UndoStep* next = back ? m_history.nextUndo() : m_history.nextRedo();
    if (!next)
        co_return Refusal::nothingToUndo();
    const UndoStep step = *next;
    m_stepName = action + QLatin1Char(' ') + step.caption;
    DifferenceOutcome outcome;
    {
        // Gone before the note: the step has ended.
        LoadingNotice notice(panel);
        notice.show();
        // Only what the step changed: a route or gain someone else set on the
        // device since then is theirs, and stays. Made before the co_await:
        // gcc 12 destroys a closure made inside a co_await expression twice.
        std::function<bool(int)> touches = [step](int item) { return step.touches(item); };
        const MatrixSetting& target = back ? step.before : step.after;
        outcome = co_await sendDifference(panel, m_link, target, {}, protectedOutputs(),
                                          std::move(touches));
    }
    m_stepName.clear();
    if (!outcome.finished)
        co_return Refusal::notConnected();
    // The history may have changed while the step was sent (a loss clears it).
    const UndoStep* still = back ? m_history.nextUndo() : m_history.nextRedo();
    if (still && still->caption == step.caption && still->before == step.before &&
        still->after == step.after) {
        if (back)
            m_history.undone();
        else
            m_history.redone();
    }
    tellHistory();
    Q_EMIT stepTaken(actor.origin);
    logStep(actor, QStringLiteral("%1 %2: %3 sent, %4 skipped as protected, %5 left")
                       .arg(action, step.caption)
                       .arg(outcome.sent)
                       .arg(outcome.skipped)
                       .arg(outcome.left.size()));
    panel.showNote(outcomeText(
        QStringLiteral("%1 %2: %3")
            .arg(action, step.caption, recalledText(outcome.sent).section(QStringLiteral(": "), 1)),
        outcome));
    co_return std::nullopt;
}

} // namespace veskar

namespace veskar {

QCoro::Task<> DeviceController::restoreLastKnown(Actor actor) {
    return owned(restoreProcedure(std::move(actor)));
}

QCoro::Task<> DeviceController::restoreProcedure(Actor actor) {
    if (!m_offer.offered() || !m_link.isConnected()) {
        m_offer.keep();
        co_return;
    }
    ActorPanel panel = panelFor(actor);
    if (const Refused refused = mayStart(Procedure::Restore)) {
        panel.showNote(refused->words());
        co_return;
    }
    const SlotLease lease(m_slot);
    // Send what the offer counted and Differences… listed, not a file that
    // may have been edited since.
    const auto known = m_offer.take();
    DifferenceOutcome outcome;
    co_await runAsStep(
        [this, &panel, &outcome, &known]() -> QCoro::Task<std::optional<QString>> {
            return restoreSteps(panel, outcome, *known);
        },
        actor, QStringLiteral("Restore"));
    if (outcome.finished)
        panel.showNote(
            outcomeText(QStringLiteral("Restore Last Known Setting: %1")
                            .arg(recalledText(outcome.sent).section(QStringLiteral(": "), 1)),
                        outcome));
    m_offer.save();
}

QCoro::Task<std::optional<QString>>
DeviceController::restoreSteps(Panel& panel, DifferenceOutcome& outcome, PresetSetting known) {
    LoadingNotice notice(panel);
    notice.show();
    outcome = co_await sendDifference(panel, m_link, matrixOf(known), {}, protectedOutputs());
    if (!outcome.finished)
        co_return std::nullopt;
    for (int n = 0; n < NameCount; ++n)
        panel.setChannelName(n, known.names[static_cast<std::size_t>(n)]);
    co_return QStringLiteral("Restore Last Known Setting");
}

} // namespace veskar
