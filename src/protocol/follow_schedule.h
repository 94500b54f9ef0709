#pragma once

#include <cstdint>

namespace veskar {

// When the panel asks a followed device for its report: every interval, and
// only while the link is up with nothing owed and no procedure running, so
// that a poll never lands inside a load, a recall or an undo.
class FollowSchedule {
public:
    static constexpr int DefaultSeconds = 2;
    static constexpr int MinSeconds = 1;
    static constexpr int MaxSeconds = 60;
    // How soon a poll held back by traffic or a procedure is looked at again.
    static constexpr int RetryMs = 250;

    static int clampSeconds(int seconds);

    struct Conditions {
        bool connected = false;
        bool owes = false; // a reply is still owed
        bool busy = false; // connecting, or a procedure runs
    };
    struct Decision {
        bool ask = false;
        int waitMs = 0; // when to look again
    };

    // `secondMs`: how long a second of the interval lasts.
    void setIntervalSeconds(int seconds, int secondMs = 1000) {
        m_intervalMs = clampSeconds(seconds) * secondMs;
    }
    int intervalMs() const { return m_intervalMs; }

    Decision decide(const Conditions& now, std::int64_t nowMs) const;
    // The device was read (or asked) at this time: the next poll counts from here.
    void read(std::int64_t nowMs) { m_lastMs = nowMs; }
    void forget() { m_lastMs = Never; }

private:
    static constexpr std::int64_t Never = INT64_MIN / 2;
    int m_intervalMs = DefaultSeconds * 1000;
    std::int64_t m_lastMs = Never;
};

// The tries to connect again after a loss: one every interval, counted from
// the start of the one before, until one connects or the operator takes over.
// Only the loss that starts the series is told; a failed try is not.
class ReconnectSchedule {
public:
    static constexpr int DefaultIntervalMs = 5000;

    void setEnabled(bool on);
    bool enabled() const { return m_enabled; }
    void setIntervalMs(int ms) { m_intervalMs = ms > 0 ? ms : DefaultIntervalMs; }
    int intervalMs() const { return m_intervalMs; }

    // The link was lost. True when the operator is to be told: the first loss
    // of a series, or any loss with the option off.
    bool lost(std::int64_t nowMs);
    // A try is due now.
    bool due(std::int64_t nowMs) const;
    // A try starts.
    void started(std::int64_t nowMs);
    // The try connected: the series ends.
    void connected();
    // Connect pressed, the address changed, the option turned off, the
    // window closing: no more tries.
    void stop();
    bool active() const { return m_active; }
    int tries() const { return m_tries; }
    // How long until the next try is due (0 when due, -1 when none is).
    int waitMs(std::int64_t nowMs) const;

private:
    bool m_enabled = false;
    bool m_active = false;
    int m_intervalMs = DefaultIntervalMs;
    int m_tries = 0;
    std::int64_t m_lastMs = 0;
};

} // namespace veskar
