#include "link/pending_changes.h"

namespace veskar {

void PendingChanges::mark(int item, bool pending) {
    if (!isItem(item) || m_pending.test(static_cast<std::size_t>(item)) == pending)
        return;
    m_pending.set(static_cast<std::size_t>(item), pending);
    if (onChange)
        onChange(item, pending);
}

void PendingChanges::sent(int item) {
    const std::uint32_t serial = ++m_serial;
    if (isItem(item))
        m_lastSerial[static_cast<std::size_t>(item)] = serial;
    if (m_count == Capacity) {
        // The oldest command's answer will still come first; it now confirms nothing.
        m_head = (m_head + 1) % Capacity;
        --m_count;
        ++m_unmatched;
    }
    m_ring[(m_head + m_count) % Capacity] = {
        static_cast<std::int16_t>(isItem(item) ? item : NoItem), serial};
    ++m_count;
    mark(item, true);
}

void PendingChanges::unsent(int item) {
    if (isItem(item))
        m_lastSerial[static_cast<std::size_t>(item)] = ++m_serial; // no answer confirms it
    mark(item, true);
}

void PendingChanges::answered(std::size_t count) {
    for (; count > 0; --count) {
        if (m_unmatched > 0) {
            --m_unmatched;
            continue;
        }
        if (m_count == 0)
            return;
        const InFlight done = m_ring[m_head];
        m_head = (m_head + 1) % Capacity;
        --m_count;
        // Only the answer to the latest change of a control confirms what it shows.
        if (isItem(done.item) && m_lastSerial[static_cast<std::size_t>(done.item)] == done.serial)
            mark(done.item, false);
    }
}

void PendingChanges::confirmAll() {
    if (!m_pending.any())
        return;
    for (int item = 0; item < ItemCount; ++item)
        mark(item, false);
    // Answers still in flight must not confirm a later change of the same control.
    ++m_serial;
    for (auto& serial : m_lastSerial)
        serial = m_serial;
}

void PendingChanges::dropInFlight() {
    m_head = 0;
    m_count = 0;
    m_unmatched = 0;
}

} // namespace veskar
