#include "link/wait_list.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace veskar {

WaitList::WaitList(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &WaitList::check);
}

WaitList::~WaitList() {
    // A procedure still suspended here would wake to a dead device.
    cancelAll();
}

WaitList::Awaiter::Awaiter(WaitList& list, std::function<bool()> done,
                           std::optional<std::int64_t> deadlineNs)
    : m_list(list), m_done(std::move(done)), m_deadline(deadlineNs) {}

bool WaitList::Awaiter::await_ready() {
    if (m_list.m_cancelled)
        return true; // m_result stays false
    if ((m_done && m_done()) || (m_deadline && m_list.now() >= *m_deadline)) {
        m_result = true;
        return true;
    }
    return false;
}

void WaitList::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    m_list.add({std::move(m_done), m_deadline, handle, &m_result});
}

WaitList::Awaiter WaitList::forNs(std::int64_t ns) {
    return Awaiter(*this, {}, now() + std::max<std::int64_t>(ns, 0));
}

void WaitList::add(Entry entry) {
    const bool timed = entry.deadline.has_value();
    m_waiters.push_back(std::move(entry));
    if (timed)
        timeNextDeadline();
}

void WaitList::poke() {
    if (m_checkQueued || m_waiters.empty())
        return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(this, &WaitList::check, Qt::QueuedConnection);
}

void WaitList::check() {
    m_checkQueued = false;
    if (m_waiters.empty())
        return;
    // Taken out before any resumes: a resumed procedure adds its next wait,
    // which waits for the next change.
    std::vector<Entry> ready;
    ready.swap(m_ready); // a check inside a resumed procedure takes a new one
    ready.clear();
    const std::int64_t t = now();
    bool timed = false;
    auto kept = m_waiters.begin();
    for (auto it = m_waiters.begin(); it != m_waiters.end(); ++it) {
        const bool due = it->deadline && t >= *it->deadline;
        if (due || (it->done && it->done())) {
            timed = timed || it->deadline;
            ready.push_back(std::move(*it));
        } else {
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
    }
    m_waiters.erase(kept, m_waiters.end());
    // A timer that fired before the clock reached a deadline is armed again.
    if (timed || !m_deadline.isActive())
        timeNextDeadline();
    for (const Entry& entry : ready) {
        // One resumed before it may have ended the device: the rest give up.
        *entry.result = !m_cancelled;
        entry.handle.resume();
    }
    ready.clear();
    if (m_ready.capacity() < ready.capacity())
        m_ready.swap(ready);
}

void WaitList::cancelAll() {
    m_cancelled = true;
    m_deadline.stop();
    // One at a time: a resumed procedure ends, and any wait it still
    // reaches returns at once.
    while (!m_waiters.empty()) {
        const Entry entry = std::move(m_waiters.front());
        m_waiters.erase(m_waiters.begin());
        *entry.result = false;
        entry.handle.resume();
    }
}

void WaitList::timeNextDeadline() {
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const Entry& entry : m_waiters)
        if (entry.deadline)
            next = std::min(next, *entry.deadline);
    if (next == std::numeric_limits<std::int64_t>::max()) {
        m_deadline.stop();
        return;
    }
    // A coarse timer may fire early: the check re-arms until the clock agrees.
    const std::int64_t leftNs = std::max<std::int64_t>(0, next - now());
    const auto ms =
        static_cast<int>(std::min<std::int64_t>((leftNs + 999'999) / 1'000'000, 1 << 30));
    if (!m_deadline.isActive() || m_deadline.remainingTime() != ms)
        m_deadline.start(ms);
}

} // namespace veskar
