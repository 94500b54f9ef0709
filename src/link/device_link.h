#pragma once

#include "link/link_clock.h"
#include "link/link_state.h"
#include "link/sock_main.h"
#include "link/wait_list.h"
#include "panel/device_channel.h"
#include "panel/panel.h"
#include "protocol/device_address.h"
#include "protocol/follow_schedule.h"
#include "protocol/link_timings.h"
#include "protocol/matrix_setting.h"
#include "protocol/pending_changes.h"
#include "protocol/protection_gate.h"
#include "protocol/reply_settler.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veskar {

class EventLog;

// The loss told while Reconnect Automatically tries again by itself.
inline const QString ReconnectingLossText =
    QStringLiteral("Lost connection to Remote\r\nReconnecting\u2026");

// The connection to the device as the window uses it: the socket, the
// watchdog (Timer1 while an answer is due, a longer watch while a report is),
// the waits, the connect sequence and the reading of everything the device
// sends.
class DeviceLink : public QObject, public DeviceChannel {
    Q_OBJECT
public:
    explicit DeviceLink(Panel& panel, QObject* parent = nullptr);
    ~DeviceLink() override;

    // How long each wait lasts; the device's own figures unless told.
    void setTimings(const LinkTimings& timings);
    // The clock the watchdog, the waits and the pauses read: the link's own
    // monotonic one unless given another (a test's), before anything is
    // sent. It must outlive the link.
    void setClock(LinkClock& clock);
    const LinkTimings& timings() const override { return m_timings; }

    SockMain& sockMain() { return m_sock; }
    QTimer& Timer1() { return m_timer1; }
    // Runs while a status report is due and nothing else is.
    const QTimer& reportWatch() const { return m_reportWatch; }
    SockMain::State socketState() const { return m_sock.state(); }
    // Where the connection's life stands; stateChanged tells each step.
    LinkState state() const { return m_state; }

    bool isConnected() const override { return socketState() == SockMain::Connected; }
    // A command that changes no control. It owes its answer ("status" its
    // report, under the report's longer watch), and the watchdog runs until
    // the device has paid.
    bool send(std::string_view command) override;
    // A command that changes the control `item` (PendingChanges numbering)
    // to `value`.
    bool sendChange(int item, std::string_view command, int value = 0);
    // The device's state as far as it has confirmed it: its last report and
    // every answer since.
    const MatrixSetting& confirmed() const { return m_confirmed; }
    // While a procedure (a load, a recall, an undo) runs, the changes it
    // makes through the controls are its own, not the operator's.
    bool inProcedure() const { return m_procedures > 0; }
    // The device as the outermost running procedure found it: confirmed when
    // it began, or as a report read before it changed anything showed it (a
    // recall's fresh read sees what others changed behind the panel's back).
    const MatrixSetting& procedureBefore() const { return m_procedureBefore; }
    class ProcedureScope {
    public:
        // One inside another (a recall chosen in a load's closing pause) is
        // part of the outer one.
        explicit ProcedureScope(DeviceLink& link) : m_link(link) {
            if (m_link.m_procedures++ == 0)
                m_link.procedureStarts();
        }
        ~ProcedureScope() { --m_link.m_procedures; }
        ProcedureScope(const ProcedureScope&) = delete;
        ProcedureScope& operator=(const ProcedureScope&) = delete;

    private:
        DeviceLink& m_link;
    };
    const PendingChanges& pending() const { return m_settler.pending(); }
    // A command is about to go out: its second runs from now, unless one
    // runs already.
    void startWatchdog() override;
    // Until the last command sent so far is answered, or the link is lost.
    QCoro::Task<bool> AckWait() override;
    QCoro::Task<bool> Pause(double seconds) override;
    QCoro::Task<bool> ReportWait() override;
    // The device's procedures wait here; a procedure of the controller's own
    // awaits its conditions too (until(): tested whenever the link pokes).
    WaitList& waits() { return m_waits; }

    // What a change of a control does: the command goes out at once when the
    // link is up and sending is on; otherwise the value waits for a report.
    void crosspointChanged(int k);
    // `markUnsent` is false for resets that were never meant for the device.
    void gainChanged(int g, bool markUnsent = true);

    // Starts the connect sequence to `device` (the address in the box as the
    // connection reaches it) and returns at its first wait; the task ends
    // with the sequence. A press while a sequence runs is ignored: a second
    // one would ask for the report just before the first one's handshake.
    // Whatever the old link still owed is forgotten first.
    QCoro::Task<> ConnectSequence(DeviceIdentity device);
    bool connecting() const { return isConnectSequence(m_state); }
    // The wait is one of the reconnect series' tries.
    bool trying() const { return isTry(m_state); }
    // Asks for the status report, which redraws the grid when it comes.
    bool requestStatus();
    // Waits, under the watchdog, until the "status" with this serial is
    // settled: true when its report (or a later one) is on the window; false
    // when the link was lost, the device answered without a report, or the
    // program is closing.
    QCoro::Task<bool> awaitReport(std::uint32_t statusSerial);
    std::uint32_t lastStatusSerial() const { return pending().lastStatusSerial(); }

    // The window is closing or the device is removed: every wait gives up
    // (its procedure ends there) and nothing more is sent.
    void shutdown();
    bool closing() const { return m_waits.cancelled(); }

    // The device's protections, which every command passes before it goes
    // out (the Panel's protected outputs unless given).
    void setGate(std::function<ProtectionGate()> gate) { m_gate = std::move(gate); }
    ProtectionGate gate() const {
        return m_gate ? m_gate() : ProtectionGate(m_panel.protectedOutputs());
    }

    // Where connects, losses, tries and every command with its answer's time
    // are written; nothing when none is given.
    // Each line is stamped as it is written; a command's line waits for its
    // answer, and goes out before any later line of the log.
    void setLog(EventLog* log);
    // The address of the latest connect, as it was typed.
    const QString& host() const { return m_host; }
    const QString& port() const { return m_port; }
    // The device of the latest connect, which every try reaches too.
    const std::optional<DeviceIdentity>& device() const { return m_device; }

    // Follow Device: asks for the report every interval while the link is
    // idle, and tells what changed on the device by someone else.
    void setFollow(bool on, int seconds = FollowSchedule::DefaultSeconds);
    bool following() const { return m_following; }
    int followIntervalMs() const { return m_follow.intervalMs(); }

    // Reconnect Automatically: after a loss, the connect sequence again every
    // interval until it connects, Connect is pressed or the address changes.
    void setReconnect(bool on);
    bool reconnecting() const { return m_reconnect.active(); }
    int reconnectTries() const { return m_reconnect.tries(); }
    void stopReconnecting();

Q_SIGNALS:
    // Listeners are told in the order they connected.
    // A change of the operator's own once the device has answered it (a
    // change whose answer never came is not told).
    void operatorChanged(ControlId control, int before, int after);
    // What the device has confirmed changed, whoever made the change: an
    // answer, an "All Off", a report.
    void confirmedChanged(const MatrixSetting& before, const MatrixSetting& after);
    // This connection's steps end: Connect pressed, or the link lost.
    void connectionReset();
    // The controls (PendingChanges numbering) a followed report found
    // changed on the device, once the report is on the window.
    void deviceChanged(const std::vector<int>& items, const MatrixSetting& after);
    // A report is on the window; `first` for the first one of a connection.
    void reported(bool first);
    // A control's look changes: it shows a value the device has not
    // confirmed, or no longer does.
    void pendingChanged(int item, bool pending);
    // Whatever arrived from the device has been read.
    void arrivalRead();
    void stateChanged(LinkState state);

private:
    void procedureStarts();
    // Every change of the connection's life goes through here.
    void enter(LinkEvent event);
    // Runs the connect steps as the operator's sequence or as a try.
    QCoro::Task<> runSequence(LinkEvent start);
    QCoro::Task<> connectSteps();
    QCoro::Task<> reconnectTry();
    void ReplyArrived();
    // What a command's answer, its report or its lack of one does.
    void settle(const Settlement& settlement);
    // Times the watch's next deadline on Timer1 or the report watch.
    void rearmWatchdog();
    void stopWatchdog();
    // Nothing from an earlier link is owed, held or timed.
    void forgetOwed();
    // The reconnect try under way was stopped by the operator: the link is
    // closed and true returned.
    bool tryAbandoned();
    void tellNoReport();
    // An operator's change the device's protections keep: put back, told,
    // not sent.
    bool refusedAsProtected(int item, int shownValue);
    // The device's protections let `command` go out (ProtectionGate); else
    // the log says why it did not.
    bool passesGate(std::string_view command);
    void confirmReport(const std::vector<ReportEntry>& entries);
    void confirmAnswer(const PendingChanges::Settled& settled);
    void tellConfirmed(const MatrixSetting& before);
    void WatchdogExpired();
    // The device closed the link, or an error ended it.
    void LinkDropped();
    void LoseConnection();
    // Every close the panel makes itself; it never counts as a loss.
    void closeLink();
    // The attempt ends without a link: says so and closes what is open.
    void endNotConnected();

    Panel& m_panel;
    LinkTimings m_timings;
    SockMain m_sock;
    QTimer m_timer1;
    QTimer m_reportWatch;
    // The clock's time each watch timer was last set to fire at.
    std::int64_t m_timer1ForMs = 0;
    std::int64_t m_reportWatchForMs = 0;
    // What the device owes and what each reply and silence settles.
    ReplySettler m_settler;
    LinkClock m_ownClock;
    LinkClock* m_clock = &m_ownClock;
    WaitList m_waits;
    LinkState m_state = LinkState::NotConnected;
    // The serial of the latest "status" whose report reached the window.
    std::uint32_t m_reportedThrough = 0;
    MatrixSetting m_confirmed;
    // What an answered "All Off" or "All Zero" did to it.
    static constexpr int AllOffMark = 1;
    static constexpr int AllZeroMark = 2;
    // Counts connections: a wait that sees it change gives up.
    unsigned m_connection = 0;
    int m_procedures = 0;
    MatrixSetting m_procedureBefore;
    bool m_procedureChanged = false; // it has sent a change
    bool m_reverting = false;
    // What Text2 shows: the arrivals since the last whole reply.
    std::string m_received;

    void logLine(const QString& text);
    void logSent(std::uint32_t serial, std::string_view command);
    void logSettled(std::uint32_t serial, bool answered);
    // Writes the settled commands' lines.
    void flushLog();
    std::int64_t nowNs() const { return m_clock->nowNs(); }
    std::int64_t nowMs() const { return nowNs() / 1'000'000; }
    // The clock jumped: whatever fell due is dealt with now.
    void clockAdvanced();
    void followTick();
    void reconnectTick();

    EventLog* m_log = nullptr;
    // The connection on which a followed "status" without a report was told.
    unsigned m_followToldNoReport = ~0u;
    QString m_host;
    QString m_port;
    std::optional<DeviceIdentity> m_device;
    std::function<ProtectionGate()> m_gate;
    // "host:port" of the latest connect, for the log.
    QString m_address;
    // The commands still owed an answer, for the log's round-trip times.
    struct SentLine {
        std::uint32_t serial;
        std::string command;
        std::int64_t sentNs;
        std::int64_t answerNs = -1; // -1: none came
    };
    std::deque<SentLine> m_sentLines;
    // Settled, written a moment later in one go: a line's file write must not
    // hold up the next command of a load.
    std::vector<SentLine> m_settledLines;
    QTimer m_logFlush;
    bool m_following = false;
    FollowSchedule m_follow;
    QTimer m_followTimer;
    // The serial of the latest "status" the follow asked for.
    std::uint32_t m_followSerial = 0;
    bool m_firstReport = false;
    ReconnectSchedule m_reconnect;
    QTimer m_reconnectTimer;
    // Connect was pressed for another device while a try waited: that
    // device and the address as typed, connected to once the try has ended.
    struct Pressed {
        DeviceIdentity device;
        QString host;
        QString port;
    };
    std::optional<Pressed> m_connectAfterTry;
};

} // namespace veskar
