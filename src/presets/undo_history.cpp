#include "presets/undo_history.h"

namespace veskar {

void UndoHistory::record(UndoStep step) {
    m_undone.clear();
    m_done.push_back(std::move(step));
    while (m_done.size() > Limit)
        m_done.pop_front();
}

void UndoHistory::undone() {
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
    if (item >= 0 && item < CrosspointCount)
        return before.crosspoints[static_cast<std::size_t>(item)] !=
               after.crosspoints[static_cast<std::size_t>(item)];
    const int g = item - CrosspointCount;
    return g >= 0 && g < GainCount &&
           before.gains[static_cast<std::size_t>(g)] != after.gains[static_cast<std::size_t>(g)];
}

QString changeCaption(int item, int value) {
    if (isCrosspointIndex(item))
        return QStringLiteral("%1 to %2 %3")
            .arg(channel(Side::Input, crosspointInput(item)),
                 channel(Side::Output, crosspointOutput(item)),
                 value == 1 ? QStringLiteral("on") : QStringLiteral("off"));
    const int g = item - CrosspointCount;
    return QStringLiteral("%1 gain %2")
        .arg(channel(gainSide(g), gainChannel(g)),
             isGainEntry(value) ? QString::fromStdString(gainEntryText(value))
                                : QStringLiteral("none"));
}

UndoStep changeStep(int item, int before, int after, const MatrixSetting& state) {
    UndoStep step{changeCaption(item, after), state, state};
    if (isCrosspointIndex(item)) {
        step.before.crosspoints[static_cast<std::size_t>(item)] = before;
        step.after.crosspoints[static_cast<std::size_t>(item)] = after;
    } else if (isGainSelector(item - CrosspointCount)) {
        step.before.gains[static_cast<std::size_t>(item - CrosspointCount)] = before;
        step.after.gains[static_cast<std::size_t>(item - CrosspointCount)] = after;
    }
    return step;
}

} // namespace veskar
