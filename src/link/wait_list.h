#pragma once

#include <QObject>
#include <QTimer>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace veskar {

// The coroutines waiting on one device: each until its condition holds, its
// deadline passes or the list is cancelled. Conditions are tested when the
// owner says something changed (poke()), at the next turn of the event loop,
// never inside the handler that changed it; a deadline is timed on the
// owner's clock. Nothing here runs an event loop: a wait suspends its
// procedure and returns to whatever called it.
class WaitList : public QObject {
    Q_OBJECT
public:
    // The clock deadlines are read on, in nanoseconds.
    using Clock = std::function<std::int64_t()>;
    explicit WaitList(Clock clock, QObject* parent = nullptr);
    ~WaitList() override;

    struct Waiter;
    // Resumes with true once `done` holds (at once when it holds already),
    // false once cancelled.
    class Awaiter {
    public:
        Awaiter(WaitList& list, std::function<bool()> done,
                std::optional<std::int64_t> deadlineNs = std::nullopt);
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        bool await_resume() const { return m_result; }

    private:
        WaitList& m_list;
        std::function<bool()> m_done;
        std::optional<std::int64_t> m_deadline;
        bool m_result = false;
    };
    Awaiter until(std::function<bool()> done) { return Awaiter(*this, std::move(done)); }
    // Until `ns` has passed on the clock; true at once for 0 or less.
    Awaiter forNs(std::int64_t ns);

    // Something a condition reads may have changed.
    void poke();
    // Every wait resumes with false now, and every later one at once:
    // the device's procedures end.
    void cancelAll();
    bool cancelled() const { return m_cancelled; }
    std::size_t waiting() const { return m_waiters.size(); }
    std::int64_t now() const { return m_clock(); }

    // Tests the waits now: a fake clock moved on, or a test that cannot wait
    // for the next turn of the loop.
    void check();

private:
    struct Entry {
        std::function<bool()> done;
        std::optional<std::int64_t> deadline;
        std::coroutine_handle<> handle;
        bool* result;
    };
    void add(Entry entry);
    void timeNextDeadline();

    Clock m_clock;
    // In the order they began; few at a time (a device's procedures).
    std::vector<Entry> m_waiters;
    // Taken out by check() before resuming, kept to spare an allocation.
    std::vector<Entry> m_ready;
    QTimer m_deadline;
    bool m_checkQueued = false;
    bool m_cancelled = false;
};

} // namespace veskar
