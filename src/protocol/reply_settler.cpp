#include "protocol/reply_settler.h"

#include <utility>

namespace veskar {

std::uint32_t ReplySettler::sent(std::int64_t now, int item, int value, bool byOperator) {
    const std::uint32_t serial = m_pending.sent(item, value, byOperator);
    m_watch.sent(ReplyWatchdog::Owed::Answer, now);
    return serial;
}

std::uint32_t ReplySettler::statusSent(std::int64_t now) {
    const std::uint32_t serial = m_pending.statusSent();
    // A report has no one-second deadline: it is lost only when it stops coming.
    m_watch.sent(ReplyWatchdog::Owed::Report, now);
    return serial;
}

void ReplySettler::arrived(std::string_view bytes, std::int64_t now) {
    if (bytes.empty())
        return;
    // A report that keeps coming is not silent, finished or not.
    m_watch.arrived(now);
    for (Reply& reply : m_assembler.append(bytes))
        m_replies.push_back(std::move(reply));
}

std::optional<Settlement> ReplySettler::next(std::int64_t now) {
    for (;;) {
        if (m_paid == m_payment.count) {
            if (m_replies.empty())
                return std::nullopt;
            m_paying = std::move(m_replies.front());
            m_replies.pop_front();
            m_paid = 0;
            // Decided when the reply is read, not when the replies before
            // it came: a command sent in between may be what it pays.
            m_payment = m_watch.take(m_paying.kind, now);
            if (m_paying.kind == Reply::Kind::Overflow) {
                Settlement overflow;
                overflow.kind = Settlement::Kind::Overflow;
                return overflow;
            }
            continue;
        }
        Settlement settlement;
        if (m_payment.pays[m_paid++] == ReplyWatchdog::Pay::Report) {
            settlement.kind = Settlement::Kind::Reported;
            settlement.debt = m_pending.report();
            settlement.reply = std::move(m_paying);
        } else {
            settlement.debt = m_pending.answer();
            settlement.kind =
                settlement.debt.status ? Settlement::Kind::NoReport : Settlement::Kind::Answered;
        }
        // The watch and the debts are owed alike; a payment of nothing is
        // a second answer to one command.
        if (settlement.debt.settled)
            return settlement;
    }
}

std::optional<Settlement> ReplySettler::expire(std::int64_t now) {
    Settlement settlement;
    switch (m_watch.expire(now)) {
    case ReplyWatchdog::Expiry::None:
        return std::nullopt;
    case ReplyWatchdog::Expiry::Lost:
        settlement.kind = Settlement::Kind::Lost;
        return settlement;
    case ReplyWatchdog::Expiry::NoReport:
        // The device is there; the bare "OK" held back was all it said.
        settlement.kind = Settlement::Kind::NoReport;
        settlement.debt = m_pending.answer();
        return settlement;
    }
    return std::nullopt;
}

void ReplySettler::reset() {
    m_watch.reset();
    m_pending.dropInFlight();
    m_replies.clear();
    m_payment = {};
    m_paid = 0;
    m_paying = {};
}

} // namespace veskar
