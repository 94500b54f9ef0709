#include "link/device_link.h"

#include "link/event_log.h"
#include "link/report_apply.h"
#include "protocol/channels.h"
#include "protocol/commands.h"
#include "protocol/control_id.h"
#include "protocol/follow_changes.h"
#include "protocol/report_setting.h"
#include "protocol/status_report.h"

#include <QStringBuilder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace veskar {

namespace {
QString latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
} // namespace

DeviceLink::DeviceLink(Panel& panel, QObject* parent)
    : QObject(parent), m_panel(panel), m_settler(panel.variables().ReplyBuffer),
      m_waits([this] { return nowNs(); }) {
    m_timer1.setInterval(m_timings.answerSilenceMs);
    m_timer1.setTimerType(Qt::PreciseTimer);
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &DeviceLink::WatchdogExpired);
    m_reportWatch.setTimerType(Qt::PreciseTimer);
    m_reportWatch.setSingleShot(true);
    connect(&m_reportWatch, &QTimer::timeout, this, &DeviceLink::WatchdogExpired);
    connect(&m_sock, &SockMain::dataArrival, this, &DeviceLink::ReplyArrived);
    connect(&m_sock, &SockMain::dataArrival, this, &DeviceLink::arrivalRead);
    // Once the arrival is read and told: the procedures it answered go on at
    // once, without another turn of the event loop (a load's 627 answers).
    connect(&m_sock, &SockMain::dataArrival, &m_waits, &WaitList::check);
    connect(&m_sock, &SockMain::dropped, this, &DeviceLink::LinkDropped);
    m_settler.onPendingChange(
        [this](int item, bool pending) { Q_EMIT pendingChanged(item, pending); });
    connect(&m_sock, &SockMain::stateChanged, &m_waits, &WaitList::poke);
    m_followTimer.setSingleShot(true);
    connect(&m_followTimer, &QTimer::timeout, this, &DeviceLink::followTick);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &DeviceLink::reconnectTick);
    m_logFlush.setSingleShot(true);
    m_logFlush.setInterval(100);
    connect(&m_logFlush, &QTimer::timeout, this, &DeviceLink::flushLog);
}

void DeviceLink::setTimings(const LinkTimings& timings) {
    m_timings = timings;
    // Setting the interval restarts a running timer: the next arrival sets
    // it from the deadline again.
    m_timer1ForMs = std::numeric_limits<std::int64_t>::max();
    m_timer1.setInterval(timings.answerSilenceMs);
    m_settler.setSilences(timings.answerSilenceMs, timings.reportSilenceMs);
    m_reconnect.setIntervalMs(timings.reconnectIntervalMs);
}

void DeviceLink::setClock(LinkClock& clock) {
    disconnect(m_clock, &LinkClock::advanced, this, &DeviceLink::clockAdvanced);
    m_clock = &clock;
    connect(m_clock, &LinkClock::advanced, this, &DeviceLink::clockAdvanced);
}

void DeviceLink::clockAdvanced() {
    // Each looks at the clock and acts only on what is due.
    if (m_timer1.isActive() || m_reportWatch.isActive())
        WatchdogExpired();
    m_waits.check();
}

DeviceLink::~DeviceLink() {
    // Whatever still waits on this device ends while the link is whole.
    m_waits.cancelAll();
    flushLog();
    if (m_log)
        m_log->beforeLine = nullptr;
    stopWatchdog();
    m_sock.detach();
}

void DeviceLink::shutdown() {
    enter(LinkEvent::Shutdown);
    stopWatchdog();
    m_followTimer.stop();
    m_reconnect.stop();
    m_reconnectTimer.stop();
    m_sock.detach();
    // Last: each procedure resumed here ends at once, and finds nothing to send to.
    m_waits.cancelAll();
}

void DeviceLink::procedureStarts() {
    m_procedureBefore = m_confirmed;
    m_procedureChanged = false;
}

bool DeviceLink::passesGate(std::string_view command) {
    // Every command goes through here, whoever sends it: the procedures
    // leave protected outputs out and the controls refuse them, so a
    // refusal here is a command that would have gone around them.
    const auto refusal = gate().check(command, m_confirmed);
    if (!refusal)
        return true;
    std::string_view line = command;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const QString why =
        refusal->kind == ProtectionGate::Refusal::Kind::Unknown
            ? QStringLiteral("no check of the protections knows it")
            : QStringLiteral("output %1 is protected")
                  .arg(QString::fromStdString(channelText(refusal->output, ChannelStyle::Label)));
    logLine(QStringLiteral("not sent %1: %2").arg(latin1(line.substr(0, 80)), why));
    return false;
}

bool DeviceLink::send(std::string_view command) {
    if (!passesGate(command))
        return false;
    if (!m_sock.send(command))
        return false;
    if (m_procedures > 0 && command != StatusCommand && command != AckOnCommand)
        m_procedureChanged = true;
    std::uint32_t serial = 0;
    if (command == StatusCommand)
        serial = m_settler.statusSent(nowMs());
    else if (command == AllOffCommand)
        serial = m_settler.sent(nowMs(), PendingChanges::NoItem, AllOffMark);
    else if (command == AllZeroCommand)
        serial = m_settler.sent(nowMs(), PendingChanges::NoItem, AllZeroMark);
    else
        serial = m_settler.sent(nowMs());
    logSent(serial, command);
    rearmWatchdog();
    return true;
}

bool DeviceLink::sendChange(int item, std::string_view command, int value) {
    if (!passesGate(command) || !m_sock.send(command)) {
        m_settler.unsent(item);
        return false;
    }
    if (m_procedures > 0)
        m_procedureChanged = true;
    logSent(m_settler.sent(nowMs(), item, value, m_procedures == 0), command);
    rearmWatchdog();
    return true;
}

void DeviceLink::startWatchdog() {
    m_settler.arm(nowMs());
    rearmWatchdog();
}

void DeviceLink::rearmWatchdog() {
    const auto deadline = m_settler.deadline();
    if (!deadline)
        return stopWatchdog();
    const bool report = m_settler.due() == ReplyWatchdog::Owed::Report;
    QTimer& on = report ? m_reportWatch : m_timer1;
    (report ? m_timer1 : m_reportWatch).stop();
    // A timer set to fire no later than the deadline is left running: it
    // finds the deadline moved on and is set again then. Restarting it, or
    // asking it how long it has left, on every arrival of a long load cost
    // more than the rest of the arrival's watch.
    std::int64_t& armedFor = report ? m_reportWatchForMs : m_timer1ForMs;
    if (on.isActive() && armedFor <= *deadline)
        return;
    const std::int64_t now = nowMs();
    const auto left = static_cast<int>(std::max<std::int64_t>(0, *deadline - now));
    on.start(left);
    armedFor = now + left;
}

void DeviceLink::stopWatchdog() {
    m_timer1.stop();
    m_reportWatch.stop();
}

void DeviceLink::forgetOwed() {
    stopWatchdog();
    m_settler.reset();
    logSettled(UINT32_MAX, false);
}

bool DeviceLink::refusedAsProtected(int item, int shownValue) {
    // Procedures leave protected outputs out of what they send; whatever
    // still reaches here is the operator's, also in the middle of one.
    if (!m_panel.variables().SendEnabled || !gate().outputs().any())
        return false;
    const ControlId control = *ControlId::fromItem(item);
    MatrixSetting after = m_confirmed;
    valueIn(after, control) = shownValue;
    const auto refusal =
        gate().check(item, valueIn(m_confirmed, control), shownValue, m_confirmed, after);
    if (!refusal)
        return false;
    // Put back what the device holds; nothing is sent.
    m_reverting = true;
    if (control.isGain())
        m_panel.setGainEntry(control.gainSelector(), valueIn(m_confirmed, control));
    else
        m_panel.setCrosspointValue(item, shownValue == 1 ? 0 : 1);
    m_reverting = false;
    const QString output =
        QString::fromStdString(channelText(refusal->output, ChannelStyle::Label));
    if (refusal->kind == ProtectionGate::Refusal::Kind::FeedsProtected)
        m_panel.showNote(
            QStringLiteral("Input %1 feeds Output %2, which is protected: nothing was sent.")
                .arg(QString::fromStdString(channelText(refusal->input, ChannelStyle::Label)),
                     output));
    else
        m_panel.showNote(QStringLiteral("Output %1 is protected: nothing was sent.").arg(output));
    return true;
}

void DeviceLink::crosspointChanged(int k) {
    if (closing() || m_reverting)
        return;
    const int item = PendingChanges::crosspointItem(k);
    if (refusedAsProtected(item, m_panel.crosspointValue(k)))
        return;
    // A value that goes nowhere stays marked until a report shows the device's.
    if (!isConnected()) {
        m_settler.unsent(item);
        m_panel.prompts().message(QStringLiteral("Please Connect"));
        return;
    }
    if (!m_panel.variables().SendEnabled) {
        m_settler.unsent(item);
        return;
    }
    const int value = m_panel.crosspointValue(k);
    const std::string command = CrosspointCommand(k, value);
    m_panel.setSentText(latin1(command));
    sendChange(item, command, value);
}

void DeviceLink::gainChanged(int g, bool markUnsent) {
    if (closing() || m_reverting)
        return;
    const int item = PendingChanges::gainItem(g);
    if (refusedAsProtected(item, m_panel.gainEntry(g)))
        return;
    if (!m_panel.variables().SendEnabled || !isConnected()) {
        if (markUnsent)
            m_settler.unsent(item);
        return;
    }
    const int entry = m_panel.gainEntry(g);
    // A list left without an entry has nothing to send; a bare "=" would only
    // earn a refusal and a false loss of the link.
    if (!isGainEntry(entry)) {
        m_settler.unsent(item);
        return;
    }
    const std::string command = GainCommand(g, gainEntryText(entry));
    sendChange(item, command, entry);
    m_panel.appendSentText(latin1(command));
}

bool DeviceLink::requestStatus() {
    if (!send(StatusCommand))
        return false;
    m_panel.appendSentText(latin1(StatusCommand));
    return true;
}

QCoro::Task<bool> DeviceLink::ReportWait() {
    if (!send(StatusCommand))
        co_return !closing(); // not connected: the caller finds the link down
    co_return co_await awaitReport(pending().lastStatusSerial());
}

QCoro::Task<bool> DeviceLink::awaitReport(std::uint32_t statusSerial) {
    const unsigned connection = m_connection;
    // Awaited outside the if: gcc 12 lays out the frame of a coroutine with
    // co_await in an if condition wrongly, and resuming it crashes.
    const bool settled = co_await m_waits.until([this, statusSerial, connection] {
        return pending().settledThrough(statusSerial) || !isConnected() ||
               connection != m_connection;
    });
    if (!settled)
        co_return false;
    const bool reported =
        connection == m_connection && isConnected() && m_reportedThrough >= statusSerial;
    co_return reported;
}

void DeviceLink::closeLink() {
    m_sock.close();
}

QCoro::Task<bool> DeviceLink::AckWait() {
    const std::uint32_t own = pending().lastSentSerial();
    const unsigned connection = m_connection;
    // A procedure whose link was renewed under it (Connect pressed in the
    // wait) must not go on sending to the new one: it ends as on closing.
    const bool waited = co_await m_waits.until([this, own, connection] {
        return pending().settledThrough(own) || !isConnected() || connection != m_connection;
    });
    const bool same = waited && connection == m_connection;
    co_return same;
}

QCoro::Task<bool> DeviceLink::Pause(double seconds) {
    const unsigned connection = m_connection;
    bool waited = !closing();
    if (seconds > 0.0)
        waited = co_await m_waits.forNs(static_cast<std::int64_t>(std::ceil(seconds * 1e9)));
    const bool same = waited && connection == m_connection;
    co_return same;
}

void DeviceLink::enter(LinkEvent event) {
    const LinkState next = nextLinkState(m_state, event, m_reconnect.active());
    if (next == m_state)
        return;
    m_state = next;
    m_waits.poke();
    Q_EMIT stateChanged(next);
}

QCoro::Task<> DeviceLink::ConnectSequence(DeviceIdentity device) {
    // Connect pressed: the operator takes over from any tries.
    if (m_reconnect.active())
        stopReconnecting();
    if (trying()) {
        // Pressed while a try waits: to the same device the try is now the
        // operator's own connect; to another one it ends, then theirs runs.
        if (m_device == device) {
            enter(LinkEvent::TakenOver);
            m_connectAfterTry.reset();
        } else {
            m_connectAfterTry = Pressed{device, m_panel.hostText(), m_panel.portText()};
        }
        co_return;
    }
    if (closing() || connecting())
        co_return;
    m_device = std::move(device);
    co_await runSequence(LinkEvent::ConnectPressed);
}

QCoro::Task<> DeviceLink::runSequence(LinkEvent start) {
    enter(start);
    co_await connectSteps();
    enter(LinkEvent::SequenceEnded);
}

QCoro::Task<> DeviceLink::connectSteps() {
    // Nothing the old link owed can be paid on the new one, and its watchdog
    // must not end the new one.
    ++m_connection;
    forgetOwed();
    m_firstReport = true;
    m_panel.variables().ReplyBuffer.clear();
    m_received.clear();
    Q_EMIT connectionReset();
    m_panel.setStatusCaption(QStringLiteral("Connecting"));
    closeLink();
    // The device the address reaches, never the text again: a name looked
    // up anew could lead to another one.
    m_sock.setRemoteHost(QString::fromStdString(m_device ? m_device->address : std::string()));
    m_sock.setRemotePort(QString::number(m_device ? m_device->port : 0));
    m_host = m_panel.hostText();
    m_port = m_panel.portText();
    m_address = m_device ? QString::fromStdString(m_device->where()) : QString();
    logLine(QStringLiteral("connect to %1").arg(m_address));
    m_sock.connectToRemote();
    // The full wait, even when the link comes up sooner.
    const bool waited = co_await m_waits.forNs(std::int64_t{m_timings.connectWaitMs} * 1'000'000);
    if (!waited)
        co_return;
    if (tryAbandoned())
        co_return;
    if (!isConnected())
        co_return endNotConnected();
    logLine(QStringLiteral("connected to %1").arg(m_address));
    m_panel.setStatusCaption(QStringLiteral("Connected"));
    enter(LinkEvent::SocketUp);
    // Whatever arrived from a lost connection answers no command of this one.
    m_panel.variables().ReplyBuffer.clear();
    m_received.clear();
    send(AckOnCommand);
    const bool answered = co_await AckWait();
    if (!answered)
        co_return;
    if (tryAbandoned())
        co_return;
    if (!isConnected())
        co_return endNotConnected();
    m_panel.UnlockMatrix();
    requestStatus();
    enter(LinkEvent::HandshakeDone);
}

bool DeviceLink::tryAbandoned() {
    // A reconnect try the operator stopped (a new address, the option off)
    // while it waited must not come up on the old device behind their back.
    if (!trying() ||
        (m_reconnect.active() && m_panel.hostText() == m_host && m_panel.portText() == m_port))
        return false;
    logLine(QStringLiteral("reconnect to %1 stopped by the operator").arg(m_address));
    enter(LinkEvent::SequenceEnded);
    closeLink();
    m_panel.setStatusCaption(QStringLiteral("Not Connected"));
    return true;
}

void DeviceLink::endNotConnected() {
    logLine(QStringLiteral("no connection to %1").arg(m_address));
    m_panel.setStatusCaption(QStringLiteral("Not connected"));
    enter(LinkEvent::SequenceEnded);
    closeLink();
}

void DeviceLink::ReplyArrived() {
    const std::string arrived = m_sock.receive();
    if (arrived.empty())
        return;
    ReplyAssembler& buffer = m_panel.variables().ReplyBuffer;
    // Text2 shows the arrivals since the last whole reply, the latest part.
    if (buffer.empty())
        m_received.clear();
    m_received += arrived;
    const auto kept = static_cast<std::size_t>(TextBoxLength);
    if (m_received.size() > kept)
        m_received.erase(0, m_received.size() - kept);
    m_panel.setReceivedText(latin1(m_received));

    const unsigned connection = m_connection;
    m_settler.arrived(arrived, nowMs());
    while (const auto settlement = m_settler.next(nowMs())) {
        settle(*settlement);
        if (connection != m_connection)
            return; // a new link was begun from a listener
    }
    rearmWatchdog(); // the waits are looked at once the arrival is told
}

void DeviceLink::settle(const Settlement& settlement) {
    using Kind = Settlement::Kind;
    const PendingChanges::Settled& settled = settlement.debt;
    // A loss or an overflow settles nothing: what was owed stays owed.
    if (!settled.settled)
        return;
    logSettled(settled.serial, true);
    // A followed device that never reports is told once a connection,
    // not in a new box every poll.
    if (settlement.kind == Kind::NoReport &&
        !(m_following && settled.serial == m_followSerial &&
          std::exchange(m_followToldNoReport, m_connection) == m_connection))
        tellNoReport();
    if (settlement.kind == Kind::Reported) {
        const Reply& reply = settlement.reply;
        // Only a followed report is compared: every other one is asked
        // for by a connect or a procedure that expects a change.
        std::vector<int> changed;
        if (m_following && settled.serial == m_followSerial)
            changed = changedOnDevice(m_confirmed, settingOfReport(reply.entries, m_confirmed),
                                      [this](int item) { return pending().isPending(item); });
        // Changes sent after this "status" went out are not in the report.
        applyStatusReport(m_panel, reply.entries,
                          [this](int item) { return pending().awaitsAnswer(item); });
        m_settler.confirmReport();
        m_reportedThrough = settled.serial;
        confirmReport(reply.entries);
        if (!changed.empty()) {
            flushLog(); // the report's own line before what it showed
            Q_EMIT deviceChanged(changed, m_confirmed);
        }
        m_follow.read(nowMs());
        Q_EMIT reported(std::exchange(m_firstReport, false));
    } else {
        confirmAnswer(settled);
    }
}

void DeviceLink::confirmReport(const std::vector<ReportEntry>& entries) {
    const MatrixSetting before = m_confirmed;
    m_confirmed = settingOfReport(entries, m_confirmed);
    if (m_procedures > 0 && !m_procedureChanged)
        m_procedureBefore = m_confirmed;
    tellConfirmed(before);
}

void DeviceLink::tellConfirmed(const MatrixSetting& before) {
    if (before != m_confirmed)
        Q_EMIT confirmedChanged(before, m_confirmed);
}

void DeviceLink::confirmAnswer(const PendingChanges::Settled& settled) {
    const int item = settled.item;
    if (item == PendingChanges::NoItem) {
        const MatrixSetting before = m_confirmed;
        if (settled.value == AllOffMark)
            m_confirmed.crosspoints.fill(0);
        else if (settled.value == AllZeroMark)
            m_confirmed.gains.fill(NeutralGainEntry);
        tellConfirmed(before);
        return;
    }
    const auto control = ControlId::fromItem(item);
    if (!control)
        return;
    int* value = &valueIn(m_confirmed, *control);
    const int before = *value;
    if (before != settled.value) {
        const MatrixSetting was = m_confirmed;
        *value = settled.value;
        // Answered before the procedure changed anything: it found it so.
        if (m_procedures > 0 && !m_procedureChanged)
            m_procedureBefore = m_confirmed;
        Q_EMIT confirmedChanged(was, m_confirmed);
    }
    *value = settled.value;
    if (settled.byOperator && settled.latest && before != settled.value)
        Q_EMIT operatorChanged(*control, before, settled.value);
}

void DeviceLink::tellNoReport() {
    // Told once the arrival is handled: the replies after this one are read,
    // in order, before the box shows.
    QTimer::singleShot(0, this, [this] {
        if (!closing())
            m_panel.prompts().message(
                QStringLiteral("The device answered \"status\" without its status report.\r\n"
                               "The grid shows what the panel last knew."));
    });
}

void DeviceLink::WatchdogExpired() {
    const auto settlement = m_settler.expire(nowMs());
    // Nothing yet: a timer a millisecond early, or a deadline moved while it ran.
    if (settlement && settlement->kind == Settlement::Kind::Lost)
        return LoseConnection();
    if (settlement)
        settle(*settlement); // the held bare "OK" was the whole answer
    rearmWatchdog();
    m_waits.poke();
}

void DeviceLink::LinkDropped() {
    // Only a link the operator was told is up can be lost; the panel's own
    // closes clear that first.
    if (isLinkUp(m_state))
        LoseConnection();
}

void DeviceLink::LoseConnection() {
    // A further tick or a late drop notice must not show a second message
    // for the same loss.
    if (m_state == LinkState::Lost)
        return;
    const bool tell = m_reconnect.lost(nowMs());
    // An address typed over since the connect is not the device lost: the
    // operator connects to it, so the loss asks them to.
    if (m_panel.hostText() != m_host || m_panel.portText() != m_port)
        m_reconnect.stop();
    enter(LinkEvent::LinkLost);
    closeLink();
    // No answer will come now; what was in flight stays unconfirmed.
    forgetOwed();
    Q_EMIT connectionReset();
    logLine(QStringLiteral("lost the connection to %1").arg(m_address));
    if (m_reconnect.active()) {
        // The tries go on while the message is up, so it comes once the loss
        // is dealt with, and only for the loss that began the series.
        m_panel.setStatusCaption(QStringLiteral("Reconnecting\u2026"));
        if (!closing())
            m_panel.LockMatrix();
        stopWatchdog();
        if (!trying())
            m_reconnectTimer.start(m_reconnect.waitMs(nowMs()));
        // The panel reconnects by itself: the box says so rather than ask
        // for it, and goes once the device is back.
        if (tell)
            QTimer::singleShot(0, this, [this] {
                if (!closing())
                    m_panel.prompts().message(ReconnectingLossText);
            });
        return;
    }
    m_panel.setStatusCaption(QStringLiteral("Not Connected"));
    m_panel.prompts().message(QStringLiteral("Lost connection to Remote\r\nPlease Re-connect"));
    if (!closing())
        m_panel.LockMatrix();
    stopWatchdog();
    enter(LinkEvent::LossTold);
}

void DeviceLink::logLine(const QString& text) {
    if (!m_log)
        return;
    flushLog();
    m_log->write(Origin::Panel, text);
}

void DeviceLink::logSent(std::uint32_t serial, std::string_view command) {
    if (m_log)
        m_sentLines.push_back({serial, std::string(command), nowNs()});
}

void DeviceLink::logSettled(std::uint32_t serial, bool answered) {
    if (!m_log) {
        m_sentLines.clear();
        return;
    }
    const qint64 now = nowNs();
    while (!m_sentLines.empty() && m_sentLines.front().serial <= serial) {
        m_settledLines.push_back(std::move(m_sentLines.front()));
        m_sentLines.pop_front();
        if (answered)
            m_settledLines.back().answerNs = now;
    }
    if (!m_settledLines.empty() && !m_logFlush.isActive())
        m_logFlush.start();
}

void DeviceLink::flushLog() {
    m_logFlush.stop();
    if (!m_log) {
        m_settledLines.clear();
        return;
    }
    // Taken out first: a listener of the log may lead back here.
    std::vector<SentLine> lines;
    lines.swap(m_settledLines);
    // Stamped now, in the order of the log; the answer's time is in the text.
    QStringList said;
    said.reserve(static_cast<qsizetype>(lines.size()));
    for (const SentLine& line : lines) {
        std::string_view text = line.command;
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.remove_suffix(1);
        // Put together in one piece rather than through arg() or a double's
        // formatting: a load logs 627 of these.
        const QString command = latin1(text);
        if (line.answerNs >= 0) {
            said << QStringLiteral("sent ") % command % QStringLiteral(", answered in ") %
                        answerTime(line.answerNs - line.sentNs);
        } else {
            said << QStringLiteral("sent ") % command % QStringLiteral(", no answer");
        }
    }
    m_log->write(Origin::Panel, said);
}

void DeviceLink::setLog(EventLog* log) {
    if (m_log)
        m_log->beforeLine = nullptr;
    m_log = log;
    if (m_log)
        m_log->beforeLine = [this] { flushLog(); };
}

void DeviceLink::setFollow(bool on, int seconds) {
    m_follow.setIntervalSeconds(seconds, m_timings.followSecondMs);
    if (on == m_following && on) {
        m_followTimer.start(0); // the new interval from now on
        return;
    }
    m_following = on;
    m_follow.forget();
    if (on && !closing())
        m_followTimer.start(0);
    else
        m_followTimer.stop();
}

void DeviceLink::followTick() {
    if (!m_following || closing())
        return;
    const FollowSchedule::Decision decision =
        m_follow.decide({isConnected() && isLinkUp(m_state), pending().owesAnything(),
                         connecting() || inProcedure()},
                        nowMs());
    if (decision.ask && requestStatus()) {
        m_followSerial = pending().lastStatusSerial();
        m_follow.read(nowMs());
    }
    m_followTimer.start(decision.waitMs);
}

void DeviceLink::setReconnect(bool on) {
    m_reconnect.setEnabled(on);
    if (!on)
        stopReconnecting();
}

void DeviceLink::stopReconnecting() {
    const bool was = m_reconnect.active();
    m_reconnect.stop();
    m_reconnectTimer.stop();
    enter(LinkEvent::ReconnectStopped);
    if (was && !connecting() && !isConnected() && !closing())
        m_panel.setStatusCaption(QStringLiteral("Not Connected"));
}

void DeviceLink::reconnectTick() {
    if (closing() || !m_reconnect.active())
        return;
    if (connecting() || isConnected()) {
        m_reconnect.stop();
        enter(LinkEvent::ReconnectStopped);
        return;
    }
    // An address typed since the loss is not the device that was lost: the
    // operator connects to it with Connect.
    if (m_panel.hostText() != m_host || m_panel.portText() != m_port) {
        stopReconnecting();
        return;
    }
    // A load, recall or undo still open (its closing message up) ends first:
    // the first report of a new connection must not land inside it.
    if (inProcedure()) {
        m_reconnectTimer.start(FollowSchedule::RetryMs);
        return;
    }
    if (!m_reconnect.due(nowMs())) {
        m_reconnectTimer.start(m_reconnect.waitMs(nowMs()));
        return;
    }
    reconnectTry();
}

QCoro::Task<> DeviceLink::reconnectTry() {
    m_reconnect.started(nowMs());
    logLine(QStringLiteral("reconnect to %1, try %2").arg(m_address).arg(m_reconnect.tries()));
    co_await runSequence(LinkEvent::TryStarted);
    // Only to the address Connect was pressed for: its protections are the
    // ones loaded. Typed over since, it waits for the next press.
    if (const auto pressed = std::exchange(m_connectAfterTry, std::nullopt)) {
        if (!closing() && m_panel.hostText() == pressed->host &&
            m_panel.portText() == pressed->port) {
            co_await ConnectSequence(pressed->device);
            co_return;
        }
    }
    if (closing() || !m_reconnect.active())
        co_return;
    if (isConnected() && m_state == LinkState::Up) {
        m_reconnect.connected();
        m_panel.prompts().withdraw(ReconnectingLossText);
        co_return;
    }
    m_panel.setStatusCaption(QStringLiteral("Reconnecting\u2026"));
    m_reconnectTimer.start(m_reconnect.waitMs(nowMs()));
}

} // namespace veskar
