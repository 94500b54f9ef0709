#include "link/device_link.h"

#include "link/report_apply.h"
#include "protocol/commands.h"
#include "protocol/status_report.h"

#include <algorithm>

namespace veskar {

namespace {
QString latin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
} // namespace

DeviceLink::DeviceLink(Panel& panel, QObject* parent) : QObject(parent), m_panel(panel) {
    m_timer1.setInterval(WatchdogMs);
    m_timer1.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, &DeviceLink::WatchdogExpired);
    connect(&m_sock, &SockMain::dataArrival, this, &DeviceLink::ReplyArrived);
    connect(&m_sock, &SockMain::dropped, this, &DeviceLink::LinkDropped);
}

DeviceLink::~DeviceLink() {
    m_timer1.stop();
    m_sock.detach();
}

void DeviceLink::shutdown() {
    m_up = false;
    m_wait.setClosing();
    m_timer1.stop();
    m_sock.detach();
}

bool DeviceLink::send(std::string_view command) {
    if (!m_sock.send(command))
        return false;
    // The report answers "status"; every other command gets an "OK".
    if (command != StatusCommand)
        m_pending.sent(PendingChanges::NoItem);
    return true;
}

bool DeviceLink::sendChange(int item, std::string_view command) {
    if (!m_sock.send(command)) {
        m_pending.unsent(item);
        return false;
    }
    m_pending.sent(item);
    return true;
}

bool DeviceLink::requestStatus() {
    if (!m_sock.send(StatusCommand))
        return false;
    m_panel.appendSentText(latin1(StatusCommand));
    return true;
}

bool DeviceLink::ReportWait() {
    const unsigned before = m_reportsApplied;
    m_timer1.start();
    if (!send(StatusCommand))
        return AckWait(); // the watchdog reports the loss
    for (;;) {
        if (!m_wait.until([&] {
                return m_reportsApplied != before || !m_timer1.isActive() || !isConnected();
            }))
            return false;
        if (m_reportsApplied != before) {
            m_timer1.stop(); // a report does not stop it by itself
            return true;
        }
        if (!isConnected())
            return true;
        m_timer1.start(); // an answer to another command stopped it
    }
}

bool DeviceLink::awaitReport(unsigned seen) {
    if (!isConnected())
        return false;
    if (m_reportsApplied != seen)
        return true;
    m_timer1.start();
    for (;;) {
        if (!m_wait.until(
                [&] { return m_reportsApplied != seen || !m_timer1.isActive() || !isConnected(); }))
            return false;
        if (m_reportsApplied != seen) {
            m_timer1.stop();
            return true;
        }
        if (!isConnected())
            return false;
        m_timer1.start(); // an answer to another command stopped it
    }
}

void DeviceLink::closeLink() {
    m_up = false;
    m_sock.close();
}

bool DeviceLink::AckWait() {
    return m_wait.until([this] { return !m_timer1.isActive() || !isConnected(); });
}

bool DeviceLink::Pause(double seconds) {
    return m_wait.forSeconds(seconds);
}

void DeviceLink::ConnectSequence() {
    if (closing() || m_connecting)
        return;
    m_connecting = true;
    connectSteps();
    m_connecting = false;
}

void DeviceLink::connectSteps() {
    m_panel.setStatusCaption(QStringLiteral("Connecting"));
    closeLink();
    m_sock.setRemoteHost(m_panel.hostText());
    m_sock.setRemotePort(m_panel.portText());
    m_sock.connectToRemote();
    // The full two seconds, even when the link comes up sooner.
    if (!m_wait.forSeconds(ConnectWaitSeconds))
        return;
    if (!isConnected())
        return endNotConnected();
    m_panel.setStatusCaption(QStringLiteral("Connected"));
    m_up = true;
    // Whatever is left from a lost connection answers no command of this one.
    m_panel.variables().ReplyBuffer.clear();
    m_pending.dropInFlight();
    send(AckOnCommand);
    m_timer1.start();
    if (!AckWait())
        return;
    if (!isConnected())
        return endNotConnected();
    m_panel.UnlockMatrix();
    m_sock.send(StatusCommand);
    m_panel.appendSentText(latin1(StatusCommand));
}

void DeviceLink::endNotConnected() {
    m_panel.setStatusCaption(QStringLiteral("Not connected"));
    closeLink();
}

void DeviceLink::ReplyArrived() {
    const std::string arrived = m_sock.receive();
    if (arrived.empty())
        return;
    ReplyAssembler& buffer = m_panel.variables().ReplyBuffer;
    const auto outcome = buffer.append(arrived);
    const std::string_view all = buffer.text();
    // Cut before converting: the buffer may hold up to a mebibyte.
    const auto kept = static_cast<std::size_t>(TextBoxLength);
    m_panel.setReceivedText(latin1(all.substr(all.size() - std::min(all.size(), kept))));
    switch (outcome) {
    case ReplyAssembler::Outcome::Acknowledgement:
        m_timer1.stop();
        m_pending.answered(buffer.answers());
        buffer.clear();
        break;
    case ReplyAssembler::Outcome::Report:
        applyStatusReport(m_panel, ParseStatusReport(buffer.text()));
        m_pending.confirmAll();
        ++m_reportsApplied;
        break;
    case ReplyAssembler::Outcome::Overflow:
        buffer.clear();
        break;
    case ReplyAssembler::Outcome::Pending:
        break;
    }
}

void DeviceLink::WatchdogExpired() {
    LoseConnection();
}

void DeviceLink::LinkDropped() {
    // Only a link the operator was told is up can be lost; the panel's own
    // closes clear that first.
    if (m_up)
        LoseConnection();
}

void DeviceLink::LoseConnection() {
    // The message box below runs its own event loop; a further tick or a late
    // drop notice must not show a second message for the same loss.
    if (m_inExpiry)
        return;
    m_inExpiry = true;
    closeLink();
    // No answer will come now; what was in flight stays unconfirmed.
    m_pending.dropInFlight();
    m_panel.setStatusCaption(QStringLiteral("Not Connected"));
    m_panel.prompts().message(QStringLiteral("Lost connection to Remote\r\nPlease Re-connect"));
    if (!closing())
        m_panel.LockMatrix();
    m_timer1.stop();
    m_inExpiry = false;
}

} // namespace veskar
