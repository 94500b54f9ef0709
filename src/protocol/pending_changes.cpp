/*
 * Tracks which controls show a change the device has not yet confirmed. Each command sent is
 * queued as a debt with a rising serial, and answers settle debts oldest first. Only the answer
 * whose serial is still the control's latest clears its pending mark. A status request is a debt
 * too, and report() settles everything up to it. onChange is told each time a control's pending
 * state flips.
 */
#include "protocol/pending_changes.h"

namespace veskar {

void PendingChanges::mark(int item, bool pending) {
    // Marking an item that already has that state does nothing, so the count stays exact and
    // onChange fires only on a real flip.
    if (!isItem(item) || m_pending.test(static_cast<std::size_t>(item)) == pending)
        return;
    m_pending.set(static_cast<std::size_t>(item), pending);
    m_pendingCount = pending ? m_pendingCount + 1 : m_pendingCount - 1;
    if (onChange)
        onChange(item, pending);
}

std::uint32_t PendingChanges::owe(int item, bool status, int value, bool byOperator) {
    const std::uint32_t serial = ++m_serial;
    if (isItem(item)) {
        m_lastSerial[static_cast<std::size_t>(item)] = serial;
        m_awaiting.set(static_cast<std::size_t>(item));
    }
    // Items out of range are stored as NoItem, so a debt for no control still takes its turn in
    // the queue.
    m_debts.push_back({static_cast<std::int16_t>(isItem(item) ? item : NoItem),
                       static_cast<std::int16_t>(value), status, byOperator, serial});
    m_lastSent = serial;
    mark(item, true);
    return serial;
}

std::uint32_t PendingChanges::sent(int item, int value, bool byOperator) {
    return owe(item, false, value, byOperator);
}

std::uint32_t PendingChanges::statusSent() {
    m_lastStatus = owe(NoItem, true, 0, false);
    return m_lastStatus;
}

void PendingChanges::unsent(int item) {
    if (!isItem(item))
        return;
    // No answer confirms it.
    m_lastSerial[static_cast<std::size_t>(item)] = ++m_serial;
    m_awaiting.reset(static_cast<std::size_t>(item));
    mark(item, true);
}

PendingChanges::Settled PendingChanges::settleOldest() {
    const Debt done = m_debts.front();
    m_debts.pop_front();
    // Only the answer to the latest change of a control confirms what it shows.
    const bool latest =
        isItem(done.item) && m_lastSerial[static_cast<std::size_t>(done.item)] == done.serial;
    if (latest) {
        m_awaiting.reset(static_cast<std::size_t>(done.item));
        mark(done.item, false);
    }
    return {true, done.status, done.serial, done.item, done.value, done.byOperator, latest};
}

PendingChanges::Settled PendingChanges::answer() {
    if (m_debts.empty())
        return {};
    return settleOldest();
}

void PendingChanges::answered(std::size_t count) {
    for (; count > 0 && !m_debts.empty(); --count)
        settleOldest();
}

PendingChanges::Settled PendingChanges::report() {
    bool owed = false;
    for (const Debt& debt : m_debts)
        if (debt.status) {
            owed = true;
            break;
        }
    if (!owed)
        return {};
    // The loop ends because the scan above found a status debt; the commands queued before it are
    // settled on the way.
    for (;;) {
        const Settled settled = settleOldest();
        if (settled.status)
            return settled;
    }
}

void PendingChanges::confirmExcept(const std::bitset<ItemCount>& kept) {
    // Answers still owed must not confirm a later change of the same control.
    const std::uint32_t fresh = ++m_serial;
    for (int item = 0; item < ItemCount; ++item) {
        const auto at = static_cast<std::size_t>(item);
        if (kept.test(at))
            continue;
        m_lastSerial[at] = fresh;
        mark(item, false);
    }
}

void PendingChanges::confirmReport() {
    // Items with an answer still owed keep their pending mark.
    confirmExcept(m_awaiting);
}

void PendingChanges::confirmAll() {
    confirmExcept({});
    m_awaiting.reset();
}

void PendingChanges::dropInFlight() {
    // Drops every owed answer but leaves pending marks as they are, so those items stay pending
    // until a confirm clears them.
    m_debts.clear();
    m_awaiting.reset();
}

} // namespace veskar
