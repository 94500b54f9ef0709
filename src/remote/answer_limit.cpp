/*
 * Limits how many answers go out in one-second windows, per sender and over all senders. Each
 * window restarts when a call finds it a second old. Refusals are counted until takeCounted hands
 * the counts over and drops senders that had none.
 */
#include "remote/answer_limit.h"

namespace veskar::remote {

namespace {

constexpr std::int64_t Second = 1000;

} // namespace

bool AnswerLimit::allow(const Endpoint& from, std::int64_t nowMs, bool count) {
    if (nowMs - m_start >= Second) {
        m_start = nowMs;
        m_answered = 0;
    }
    std::pair key{from.address, from.port};
    // Once SenderLimit senders are tracked, each new one shares the key {0, 0}, which takeCounted
    // reports as the port-0 "others" endpoint.
    if (!m_senders.contains(key) && m_senders.size() >= SenderLimit)
        key = {0, 0};
    Window& w = m_senders[key];
    if (nowMs - w.start >= Second) {
        w.start = nowMs;
        w.answered = 0;
    }
    // Both the sender's PerSender and the overall InAll must have room. A refused call uses up
    // neither of them.
    if (w.answered < PerSender && m_answered < InAll) {
        ++w.answered;
        ++m_answered;
        return true;
    }
    if (count) {
        ++w.counted;
        ++m_counted;
    }
    return false;
}

std::vector<std::pair<Endpoint, int>> AnswerLimit::takeCounted() {
    std::vector<std::pair<Endpoint, int>> counted;
    for (auto at = m_senders.begin(); at != m_senders.end();) {
        if (at->second.counted > 0)
            counted.push_back({{at->first.first, at->first.second}, at->second.counted});
        // A sender quiet for a second starts afresh when it comes back.
        if (at->second.counted == 0)
            at = m_senders.erase(at);
        else
            (at++)->second.counted = 0;
    }
    m_counted = 0;
    return counted;
}

void AnswerLimit::clear() {
    m_senders.clear();
    m_answered = 0;
    m_counted = 0;
}

} // namespace veskar::remote
