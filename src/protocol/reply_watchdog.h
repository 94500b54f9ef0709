#pragma once

#include "protocol/link_timings.h"
#include "protocol/reply_assembler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace veskar {

// What the device owes, in the order it owes it, and when its silence is a
// loss. Every command owes an "OK", due within a second of the device's last
// reply; "status" owes a report, which may take its time as long as it keeps
// coming. Replies pay in send order. Time is the caller's: milliseconds on a
// clock that never jumps.
class ReplyWatchdog {
public:
    static constexpr std::int64_t AnswerSilenceMs = LinkTimings{}.answerSilenceMs;
    static constexpr std::int64_t ReportSilenceMs = LinkTimings{}.reportSilenceMs;

    // How long each silence may last; the device's own figures unless told.
    void setSilences(std::int64_t answerMs, std::int64_t reportMs) {
        m_answerSilenceMs = answerMs;
        m_reportSilenceMs = reportMs;
    }

    enum class Owed : std::uint8_t { Answer, Report };
    // How one debt is paid: by an answer (or text that is no report), or by a
    // report, which pays every debt up to the oldest "status" with it.
    enum class Pay : std::uint8_t { Answer, Report };
    // What one whole reply pays, oldest first, and what each debt was.
    struct Payment {
        std::size_t count = 0;
        std::array<Pay, 2> pays{};
        std::array<Owed, 2> debts{};
        const Pay* begin() const { return pays.data(); }
        const Pay* end() const { return pays.data() + count; }
    };
    enum class Expiry : std::uint8_t {
        None,     // not yet
        Lost,     // silent for too long
        NoReport, // the bare "OK" held for the due report was its whole answer
    };

    // A command went out.
    void sent(Owed what, std::int64_t now);
    // A command is about to go out: the second runs from now, even when it
    // never does.
    void arm(std::int64_t now);
    // Bytes came, whole or not: a report that keeps coming is not silent.
    void arrived(std::int64_t now);
    // One whole reply, as the assembler read it.
    Payment take(Reply::Kind kind, std::int64_t now);
    // What the silence means at `now`.
    Expiry expire(std::int64_t now);
    // A new link: nothing is owed.
    void reset();

    bool owesAnything() const { return !m_owed.empty(); }
    std::size_t owed() const { return m_owed.size(); }
    // What is due next; nothing when nothing is owed.
    std::optional<Owed> due() const;
    // When the silence becomes a loss; nothing while nothing is watched.
    std::optional<std::int64_t> deadline() const;
    // A bare "OK" came where a report is due, and may yet be a command's
    // second answer.
    bool holding() const { return m_held; }

private:
    void payOldest(Payment& payment, Pay how, std::int64_t now);

    std::deque<Owed> m_owed;
    // The device's last word on what it owes, or the send that began a debt.
    std::int64_t m_since = 0;
    // Armed with nothing owed yet.
    bool m_armed = false;
    bool m_held = false;
    std::int64_t m_answerSilenceMs = AnswerSilenceMs;
    std::int64_t m_reportSilenceMs = ReportSilenceMs;
};

} // namespace veskar
