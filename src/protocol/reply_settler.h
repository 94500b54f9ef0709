#pragma once

#include "protocol/pending_changes.h"
#include "protocol/reply_assembler.h"
#include "protocol/reply_watchdog.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace veskar {

// What one reply, or a silence, settled.
struct Settlement {
    enum class Kind : std::uint8_t {
        Answered, // a command's answer (or text that is no report) came
        Reported, // "status" got its report, in `reply`
        NoReport, // "status" was answered without a report
        Lost,     // the device was silent too long: nothing is settled
        Overflow, // more than a reply may hold came without an "OK": nothing is settled
    };
    Kind kind = Kind::Answered;
    // Answered, Reported and NoReport: the command settled.
    PendingChanges::Settled debt;
    // Reported: the report, its text and entries.
    Reply reply;
};

// The one rule for turning what the device sends into settled commands: the
// bytes go through the reply assembler, the watchdog decides what each whole
// reply pays (a bare "OK" where a report is due is held until a second one
// or the report's silence shows it was the whole answer), and the debts are
// settled in send order. The panel's link and veskar24ctl both read replies
// through it. Time is the caller's: milliseconds on a clock that never jumps.
class ReplySettler {
public:
    // Reads through `assembler`, whose unfinished reply its owner may clear.
    explicit ReplySettler(ReplyAssembler& assembler) : m_assembler(assembler) {}
    ReplySettler(const ReplySettler&) = delete;
    ReplySettler& operator=(const ReplySettler&) = delete;

    void setSilences(std::int64_t answerMs, std::int64_t reportMs) {
        m_watch.setSilences(answerMs, reportMs);
    }

    // A command went out, owing its answer; its serial. `item` is the
    // control it changes (PendingChanges numbering) to `value`.
    std::uint32_t sent(std::int64_t now, int item = PendingChanges::NoItem, int value = 0,
                       bool byOperator = false);
    // "status" went out, owing a report; its serial.
    std::uint32_t statusSent(std::int64_t now);
    // A command is about to go out: the second runs from now.
    void arm(std::int64_t now) { m_watch.arm(now); }

    // Bytes came, whole replies or not.
    void arrived(std::string_view bytes, std::int64_t now);
    // What the next of the replies that came settles, oldest first; nothing
    // once they settle nothing more. One at a time: what a caller does with
    // one may send, lose or renew the link before the next is read.
    std::optional<Settlement> next(std::int64_t now);
    // What the silence means at `now`: the device lost, the held "OK" the
    // due report's whole answer, or nothing yet.
    std::optional<Settlement> expire(std::int64_t now);

    // No reply will come for what is owed (link lost or renewed): nothing is
    // owed, held or waiting to be settled; controls stay pending. Bytes of
    // an unfinished reply stay in the assembler.
    void reset();

    // A control changed without a command: pending until a report.
    void unsent(int item) { m_pending.unsent(item); }
    // A report is on the window: every control it set is confirmed.
    void confirmReport() { m_pending.confirmReport(); }
    // Told of every control whose look changes.
    void onPendingChange(std::function<void(int item, bool pending)> tell) {
        m_pending.onChange = std::move(tell);
    }
    const PendingChanges& pending() const { return m_pending; }

    bool owesAnything() const { return m_watch.owesAnything(); }
    // Whole replies came that are not settled yet: once nothing is owed,
    // replies nobody asked for (a second answer).
    bool holdsReplies() const { return !m_replies.empty(); }
    std::optional<ReplyWatchdog::Owed> due() const { return m_watch.due(); }
    // When the silence becomes a loss; nothing while nothing is watched.
    std::optional<std::int64_t> deadline() const { return m_watch.deadline(); }

private:
    ReplyAssembler& m_assembler;
    ReplyWatchdog m_watch;
    PendingChanges m_pending;
    // Whole replies not yet settled, in the order they came.
    std::deque<Reply> m_replies;
    // What the reply being settled still pays, and the reply itself.
    ReplyWatchdog::Payment m_payment;
    std::size_t m_paid = 0;
    Reply m_paying;
};

} // namespace veskar
