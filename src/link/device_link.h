#pragma once

#include "link/event_wait.h"
#include "link/pending_changes.h"
#include "link/sock_main.h"
#include "panel/device_channel.h"
#include "panel/panel.h"

#include <QObject>
#include <QTimer>

namespace veskar {

// The connection to the device as the window uses it: the socket, the
// one-second watchdog Timer1, the waits, the connect sequence and the reading
// of everything the device sends.
class DeviceLink : public QObject, public DeviceChannel {
    Q_OBJECT
public:
    static constexpr int WatchdogMs = 1000;
    static constexpr double ConnectWaitSeconds = 2.0;

    explicit DeviceLink(Panel& panel, QObject* parent = nullptr);
    ~DeviceLink() override;

    SockMain& sockMain() { return m_sock; }
    QTimer& Timer1() { return m_timer1; }
    SockMain::State linkState() const { return m_sock.state(); }

    bool isConnected() const override { return linkState() == SockMain::Connected; }
    // A command that changes no control; its answer is still counted.
    bool send(std::string_view command) override;
    // A command that changes the control `item` (PendingChanges numbering).
    bool sendChange(int item, std::string_view command);
    PendingChanges& pending() { return m_pending; }
    void startWatchdog() override { m_timer1.start(); }
    bool AckWait() override;
    bool Pause(double seconds) override;
    bool ReportWait() override;

    // Runs inside the Connect button's handler, as long as its waits take. A
    // press while a sequence runs is ignored: a nested one would ask for the
    // report just before the outer one's handshake, and the two replies would
    // read as a lost link.
    void ConnectSequence();
    bool connecting() const { return m_connecting; }
    // Asks for the status report, which redraws the grid when it comes.
    bool requestStatus();
    // Status reports applied so far, and a wait under the watchdog for one
    // after the `seen`-th: true once it is on the grid.
    unsigned reportsApplied() const { return m_reportsApplied; }
    bool awaitReport(unsigned seen);

    // The window is closing: every wait gives up and nothing more is sent.
    void shutdown();
    bool closing() const { return m_wait.closing(); }

private:
    void connectSteps();
    void ReplyArrived();
    void WatchdogExpired();
    // The device closed the link, or an error ended it.
    void LinkDropped();
    void LoseConnection();
    // Every close the panel makes itself; it never counts as a loss.
    void closeLink();
    // The attempt ends without a link: says so and closes what is open.
    void endNotConnected();

    Panel& m_panel;
    SockMain m_sock;
    QTimer m_timer1;
    EventWait m_wait;
    PendingChanges m_pending;
    bool m_inExpiry = false;
    bool m_connecting = false;
    unsigned m_reportsApplied = 0;
    // The status label says "Connected": a drop from here on is a loss.
    bool m_up = false;
};

} // namespace veskar
