/*
 * Keeps confirmed steps in a deque capped at Limit and undone steps in a stack. undone() and
 * redone() move the newest step between the two, and recording a new step drops every waiting
 * redo. changeStep and changeCaption build a step for one control out of a whole MatrixSetting,
 * with its text for the operator.
 */
#include "presets/undo_history.h"

#include "protocol/control_id.h"

namespace veskar {

void UndoHistory::record(UndoStep step) {
    // A new step leaves the undone ones unreachable, so they are dropped first.
    m_undone.clear();
    m_done.push_back(std::move(step));
    // The oldest step goes first: recording a 101st step drops the first one.
    while (m_done.size() > Limit)
        m_done.pop_front();
}

void UndoHistory::undone() {
    // With nothing to undo, both lists stay as they are.
    if (m_done.empty())
        return;
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
}

void UndoHistory::redone() {
    if (m_undone.empty())
        return;
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
}

void UndoHistory::clear() {
    m_done.clear();
    m_undone.clear();
}

namespace {
QString channel(Side side, int number) {
    return QStringLiteral("%1 %2").arg(
        side == Side::Input ? QStringLiteral("Input") : QStringLiteral("Output"),
        QString::fromStdString(channelText(number, ChannelStyle::Label)));
}
} // namespace

bool UndoStep::touches(int item) const {
    const auto control = ControlId::fromItem(item);
    // An item that names no control is touched by no step.
    return control && valueIn(before, *control) != valueIn(after, *control);
}

QString changeCaption(int item, int value) {
    const auto control = ControlId::fromItem(item);
    // Anything that is not a gain control is captioned as a crosspoint, on for 1 and off for any
    // other value: item 0 with 1 reads "Input D1 to Output D1 on".
    if (!control || !control->isGain())
        return QStringLiteral("%1 to %2 %3")
            .arg(channel(Side::Input, crosspointInput(item)),
                 channel(Side::Output, crosspointOutput(item)),
                 value == 1 ? QStringLiteral("on") : QStringLiteral("off"));
    // index + 1 gives the channel number; a value outside the gain entries is captioned "none".
    return QStringLiteral("%1 gain %2")
        .arg(channel(control->kind == ControlId::Kind::InputGain ? Side::Input : Side::Output,
                     control->index + 1),
             isGainEntry(value) ? QString::fromStdString(gainEntryText(value))
                                : QStringLiteral("none"));
}

UndoStep changeStep(int item, int before, int after, const MatrixSetting& state) {
    // Both sides start as the whole state, so they differ only in this control, which is what
    // touches() tests.
    UndoStep step{changeCaption(item, after), state, state};
    // When the item names no control, before and after stay equal.
    if (const auto control = ControlId::fromItem(item)) {
        valueIn(step.before, *control) = before;
        valueIn(step.after, *control) = after;
    }
    return step;
}

} // namespace veskar
