#include "protocol/reply_watchdog.h"

#include <algorithm>

namespace veskar {

void ReplyWatchdog::sent(Owed what, std::int64_t now) {
    // A second command does not move the deadline: the oldest one owed sets it.
    if (m_owed.empty() && !m_armed)
        m_since = now;
    m_armed = false;
    m_owed.push_back(what);
}

void ReplyWatchdog::arm(std::int64_t now) {
    if (m_owed.empty() && !m_armed) {
        m_since = now;
        m_armed = true;
    }
}

void ReplyWatchdog::arrived(std::int64_t now) {
    if (due() == Owed::Report)
        m_since = now;
}

void ReplyWatchdog::payOldest(Payment& payment, Pay how, std::int64_t now) {
    if (how == Pay::Report) {
        // The device has evidently answered what it owed before the report.
        while (m_owed.front() != Owed::Report)
            m_owed.pop_front();
    }
    payment.debts[payment.count] = m_owed.front();
    payment.pays[payment.count++] = how;
    m_owed.pop_front();
    m_held = false;
    m_since = now;
}

ReplyWatchdog::Payment ReplyWatchdog::take(Reply::Kind kind, std::int64_t now) {
    Payment payment;
    switch (kind) {
    case Reply::Kind::Overflow:
        break; // what it owed stays owed: the silence tells
    case Reply::Kind::Report:
        // A report nobody asked for may be older than answers already paid.
        if (std::find(m_owed.begin(), m_owed.end(), Owed::Report) != m_owed.end())
            payOldest(payment, Pay::Report, now);
        break;
    case Reply::Kind::NotReport:
        if (!m_owed.empty())
            payOldest(payment, Pay::Answer, now);
        break;
    case Reply::Kind::Answer:
        // A bare "OK" where a report is due is most often a command's second
        // answer, late in a read of its own: the report may still come. A
        // second bare "OK", or the report's silence, shows the first was the
        // whole answer to "status".
        if (due() == Owed::Report) {
            if (!m_held) {
                m_held = true;
                break;
            }
            payOldest(payment, Pay::Answer, now);
            if (due() == Owed::Report) {
                m_held = true;
                break;
            }
        }
        if (!m_owed.empty())
            payOldest(payment, Pay::Answer, now);
        break;
    }
    return payment;
}

ReplyWatchdog::Expiry ReplyWatchdog::expire(std::int64_t now) {
    const auto end = deadline();
    if (!end || now < *end)
        return Expiry::None;
    if (m_held && due() == Owed::Report) {
        Payment ignored;
        payOldest(ignored, Pay::Answer, now);
        return Expiry::NoReport;
    }
    return Expiry::Lost;
}

void ReplyWatchdog::reset() {
    m_owed.clear();
    m_armed = false;
    m_held = false;
}

std::optional<ReplyWatchdog::Owed> ReplyWatchdog::due() const {
    if (m_owed.empty())
        return std::nullopt;
    return m_owed.front();
}

std::optional<std::int64_t> ReplyWatchdog::deadline() const {
    if (m_owed.empty() && !m_armed)
        return std::nullopt;
    return m_since + (due() == Owed::Report ? m_reportSilenceMs : m_answerSilenceMs);
}

} // namespace veskar
