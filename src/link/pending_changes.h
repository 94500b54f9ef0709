#pragma once

#include "protocol/channels.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>

namespace veskar {

// Which crosspoints and gain lists show a value the device has not confirmed.
// The device answers commands in the order they went out, so each answer
// confirms the oldest command in flight; a status report confirms everything
// it shows. Fixed-size bookkeeping: a change allocates nothing.
class PendingChanges {
public:
    static constexpr int ItemCount = CrosspointCount + GainCount;
    static constexpr int NoItem = -1; // a command that changes no control ("ackon", "All Off")
    static constexpr int crosspointItem(int k) { return k; }
    static constexpr int gainItem(int g) { return CrosspointCount + g; }

    // A command went out and awaits its answer.
    void sent(int item);
    // A control changed without a command: pending until a report.
    void unsent(int item);
    // That many answers arrived.
    void answered(std::size_t count);
    // A report has put the device's state on every control.
    void confirmAll();
    // No answer will come for what is in flight (link lost or renewed); its
    // controls stay pending.
    void dropInFlight();

    bool isPending(int item) const {
        return isItem(item) && m_pending.test(static_cast<std::size_t>(item));
    }
    bool anyPending() const { return m_pending.any(); }
    std::size_t inFlight() const { return m_count + m_unmatched; }

    // Told of every control whose look changes.
    std::function<void(int item, bool pending)> onChange;

private:
    static constexpr bool isItem(int item) { return item >= 0 && item < ItemCount; }
    void mark(int item, bool pending);

    struct InFlight {
        std::int16_t item;
        std::uint32_t serial;
    };
    // Far more than an operator can click within the one-second watchdog.
    static constexpr std::size_t Capacity = 2048;

    std::bitset<ItemCount> m_pending;
    std::array<std::uint32_t, ItemCount> m_lastSerial{};
    std::array<InFlight, Capacity> m_ring{};
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    // Answers owed to commands that fell out of a full ring: they confirm nothing.
    std::size_t m_unmatched = 0;
    std::uint32_t m_serial = 0;
};

} // namespace veskar
