/*
 * Both schedules work only on times the caller passes in and hold no timer themselves; the caller
 * acts on decide() or due() and waits the time that decide() or waitMs() returns.
 */
#include "protocol/follow_schedule.h"

#include <algorithm>

namespace veskar {

int FollowSchedule::clampSeconds(int seconds) {
    return std::clamp(seconds, MinSeconds, MaxSeconds);
}

FollowSchedule::Decision FollowSchedule::decide(const Conditions& now, std::int64_t nowMs) const {
    if (!now.connected)
        return {false, m_intervalMs};
    if (now.owes || now.busy)
        return {false, RetryMs};
    const std::int64_t due = m_lastMs + m_intervalMs;
    // Never is half of INT64_MIN, so after forget() the first connected, idle check asks at once
    // without overflowing.
    if (nowMs >= due)
        return {true, m_intervalMs};
    return {false, static_cast<int>(due - nowMs)};
}

void ReconnectSchedule::setEnabled(bool on) {
    m_enabled = on;
    if (!on)
        stop();
}

bool ReconnectSchedule::lost(std::int64_t nowMs) {
    if (!m_enabled)
        return true;
    // A loss during a running series keeps its last try time and m_tries count; it only waits for
    // the next due try.
    if (m_active)
        return false; // a try that connected and failed at once: the series goes on
    m_active = true;
    m_tries = 0;
    m_lastMs = nowMs;
    return true;
}

bool ReconnectSchedule::due(std::int64_t nowMs) const {
    return m_active && nowMs - m_lastMs >= m_intervalMs;
}

void ReconnectSchedule::started(std::int64_t nowMs) {
    m_lastMs = nowMs;
    ++m_tries;
}

void ReconnectSchedule::connected() {
    m_active = false;
}

void ReconnectSchedule::stop() {
    m_active = false;
}

int ReconnectSchedule::waitMs(std::int64_t nowMs) const {
    if (!m_active)
        return -1;
    return static_cast<int>(std::max<std::int64_t>(0, m_lastMs + m_intervalMs - nowMs));
}

} // namespace veskar
