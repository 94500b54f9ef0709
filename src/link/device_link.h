#pragma once

#include "link/event_wait.h"
#include "link/sock_main.h"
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
    int linkState() const { return m_sock.state(); }

    bool isConnected() const override { return linkState() == SockMain::Connected; }
    bool send(std::string_view command) override { return m_sock.send(command); }
    void startWatchdog() override { m_timer1.start(); }
    bool AckWait() override;
    bool Pause(double seconds) override;

    // Runs inside the Connect button's handler, as long as its waits take.
    void ConnectSequence();

    // The window is closing: every wait gives up and nothing more is sent.
    void shutdown();
    bool closing() const { return m_wait.closing(); }

private:
    void ReplyArrived();
    void WatchdogExpired();

    Panel& m_panel;
    SockMain m_sock;
    QTimer m_timer1;
    EventWait m_wait;
    bool m_inExpiry = false;
};

} // namespace veskar
