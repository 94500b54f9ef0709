#pragma once

#include "protocol/control_id.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>

namespace veskar {

// The replies the device still owes, in the order it owes them, and which
// crosspoints and gain lists show a value it has not confirmed. Every command
// owes one answer; "status" owes a report ended by its "OK". The device
// answers in send order, so each reply settles the oldest debt.
class PendingChanges {
public:
    static constexpr int ItemCount = ControlId::ItemCount;
    static constexpr int NoItem = -1; // a command that changes no control ("ackon", "All Off")
    static constexpr int crosspointItem(int k) { return ControlId::crosspoint(k).item(); }
    static constexpr int gainItem(int g) { return ControlId::gain(g).item(); }

    // What one reply settled.
    struct Settled {
        bool settled = false; // false: nothing was owed, the reply is surplus
        bool status = false;  // it settled a "status"
        std::uint32_t serial = 0;
        int item = NoItem;       // the control the command changed
        int value = 0;           // to this value
        bool byOperator = false; // a change of the operator's own, not of a procedure
        bool latest = false;     // no later change of the control was sent
    };

    // A command went out and owes its answer; its serial. `value` is what it
    // sets the control to.
    std::uint32_t sent(int item, int value = 0, bool byOperator = false);
    // "status" went out and owes a report; its serial.
    std::uint32_t statusSent();
    // A control changed without a command: pending until a report.
    void unsent(int item);

    // An answer (or text that is no report) arrived: settles the oldest debt.
    Settled answer();
    // That many answers arrived.
    void answered(std::size_t count);
    // A report arrived: settles every debt up to the oldest "status" (the
    // device has evidently answered what came before it). Nothing when no
    // "status" is owed: a report nobody asked for may be older than changes
    // already confirmed.
    Settled report();

    // The control's latest change went out after the last settled "status"
    // and still awaits its answer: a report does not know of it yet.
    bool awaitsAnswer(int item) const {
        return isItem(item) && m_awaiting.test(static_cast<std::size_t>(item));
    }
    // A report is on the window: every control it set is confirmed.
    void confirmReport();
    // Every control shows what the device holds.
    void confirmAll();
    // No reply will come for what is owed (link lost or renewed); its
    // controls stay pending.
    void dropInFlight();

    bool isPending(int item) const {
        return isItem(item) && m_pending.test(static_cast<std::size_t>(item));
    }
    bool anyPending() const { return m_pending.any(); }
    std::size_t pendingCount() const { return m_pendingCount; }
    std::size_t inFlight() const { return m_debts.size(); }
    bool owesAnything() const { return !m_debts.empty(); }
    // Every debt up to this serial is settled (or dropped).
    bool settledThrough(std::uint32_t serial) const {
        return m_debts.empty() || m_debts.front().serial > serial;
    }
    std::uint32_t lastSentSerial() const { return m_lastSent; }
    std::uint32_t lastStatusSerial() const { return m_lastStatus; }

    // Told of every control whose look changes.
    std::function<void(int item, bool pending)> onChange;

private:
    static constexpr bool isItem(int item) { return item >= 0 && item < ItemCount; }
    void mark(int item, bool pending);
    std::uint32_t owe(int item, bool status, int value, bool byOperator);
    Settled settleOldest();
    void confirmExcept(const std::bitset<ItemCount>& kept);

    struct Debt {
        std::int16_t item;
        std::int16_t value;
        bool status;
        bool byOperator;
        std::uint32_t serial;
    };

    std::bitset<ItemCount> m_pending;
    // Kept as marks change: counting them took longer than the mark.
    std::size_t m_pendingCount = 0;
    // The control's latest change is a debt not yet settled.
    std::bitset<ItemCount> m_awaiting;
    std::array<std::uint32_t, ItemCount> m_lastSerial{};
    std::deque<Debt> m_debts;
    std::uint32_t m_serial = 0;
    std::uint32_t m_lastSent = 0;
    std::uint32_t m_lastStatus = 0;
};

} // namespace veskar
