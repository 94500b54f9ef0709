/*
 * Keeps the panel's values in plain arrays, and when a setter changes one it builds the device
 * command and hands it to the ScriptedChannel. The channel records the line, applies it to its
 * in-memory DeviceState and then calls onCommand. ReportWait asks that same state for its status
 * and applies the parsed report back onto the attached panel, so a procedure sees the device's
 * answer without a real link.
 */
#include "support/scripted_panel.h"

#include "link/report_apply.h"
#include "protocol/commands.h"
#include "protocol/status_report.h"

namespace veskar::test {

ScriptedPanel::ScriptedPanel(ScriptedChannel& channel) : m_channel(channel) {
    // Gains start at the neutral entry and names at their defaults; attach lets the channel's
    // ReportWait write reports back into this panel.
    gains.fill(NeutralGainEntry);
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    channel.attach(*this);
}

int ScriptedPanel::crosspointValue(int k) const {
    return isCrosspointIndex(k) ? crosspoints[static_cast<std::size_t>(k)] : 0;
}

void ScriptedPanel::setCrosspointValue(int k, int value) {
    if (!isCrosspointIndex(k) || crosspoints[static_cast<std::size_t>(k)] == (value == 1))
        return; // an unchanged value raises no handler
    // Any value other than 1 stores 0: with 1 stored, a value of 2 clears the point and sends the
    // command for 0.
    crosspoints[static_cast<std::size_t>(k)] = value == 1 ? 1 : 0;
    changed(CrosspointCommand(k, crosspoints[static_cast<std::size_t>(k)]));
}

int ScriptedPanel::gainEntry(int g) const {
    return isGainSelector(g) ? gains[static_cast<std::size_t>(g)] : -1;
}

void ScriptedPanel::setGainEntry(int g, int entry) {
    // An entry outside the list is stored as -1, and that change sends no command.
    const int shown = isGainEntry(entry) ? entry : -1;
    if (!isGainSelector(g) || gains[static_cast<std::size_t>(g)] == shown)
        return;
    gains[static_cast<std::size_t>(g)] = shown;
    if (shown >= 0)
        changed(GainCommand(g, gainEntryText(shown)));
}

QString ScriptedPanel::channelName(int n) const {
    return isGainSelector(n) ? names[static_cast<std::size_t>(n)] : QString();
}

void ScriptedPanel::setChannelName(int n, const QString& name) {
    if (isGainSelector(n))
        names[static_cast<std::size_t>(n)] = name;
}

void ScriptedPanel::changed(std::string command) {
    // The arrays keep the new value even when nothing is sent because the channel is down or
    // SendEnabled is off.
    if (!m_channel.isConnected() || !vars.SendEnabled)
        return;
    m_channel.send(command);
}

bool ScriptedChannel::send(std::string_view command) {
    if (!connected)
        return false;
    std::string_view line = command;
    // Trailing CR and LF are stripped, so received and the device both get the bare line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    received << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    device.apply(line);
    if (onCommand)
        onCommand(received.last());
    return true;
}

QCoro::Task<bool> ScriptedChannel::ReportWait() {
    // When the status request cannot be sent, the wait still returns true and the panel is left
    // unchanged.
    if (!send(StatusCommand))
        co_return true;
    if (m_panel)
        applyStatusReport(*m_panel, ParseStatusReport(device.statusReport()));
    co_return true;
}

} // namespace veskar::test
