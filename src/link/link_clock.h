#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>

namespace veskar {

// The clock a link reads its watchdog's deadlines, its waits and its pauses
// on: monotonic, in nanoseconds. Tests give the link one they move by hand.
// Timers only say when to look; what is due is decided on this clock, so a
// clock moved on (advanced()) is looked at again at once.
class LinkClock : public QObject {
    Q_OBJECT
public:
    LinkClock() { m_started.start(); }
    virtual std::int64_t nowNs() const { return m_started.nsecsElapsed(); }

Q_SIGNALS:
    // The time jumped: whatever was due by now is due.
    void advanced();

private:
    QElapsedTimer m_started;
};

} // namespace veskar
