#include "protocol/pending_changes.h"
#include "protocol/reply_assembler.h"
#include "protocol/reply_watchdog.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// The input is cut into arrivals at every 0xFF byte, as a peer might send it.
// A byte 0xFE before an arrival sends a command first, 0xFD a "status", 0xFC
// lets the clock run a second. The watchdog decides what each reply pays, as
// the panel's link does, and the ledger must follow it debt for debt.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veskar::ReplyAssembler assembler;
    veskar::PendingChanges owed;
    veskar::ReplyWatchdog watch;
    std::int64_t now = 0;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::size_t debts = 0;
    std::size_t paid = 0;
    while (!rest.empty()) {
        while (!rest.empty() &&
               (rest.front() == '\xFE' || rest.front() == '\xFD' || rest.front() == '\xFC')) {
            if (rest.front() == '\xFC') {
                now += 1000;
                const auto expiry = watch.expire(now);
                if (expiry == veskar::ReplyWatchdog::Expiry::NoReport && !owed.answer().status)
                    std::abort();
                if (expiry == veskar::ReplyWatchdog::Expiry::Lost) {
                    watch.reset();
                    owed.dropInFlight();
                }
            } else if (rest.front() == '\xFE') {
                owed.sent(static_cast<int>(debts % 700) - 50);
                watch.sent(veskar::ReplyWatchdog::Owed::Answer, now);
                ++debts;
            } else {
                owed.statusSent();
                watch.sent(veskar::ReplyWatchdog::Owed::Report, now);
                ++debts;
            }
            rest.remove_prefix(1);
        }
        const std::size_t cut = rest.find('\xFF');
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        watch.arrived(now);
        for (const veskar::Reply& reply : assembler.append(piece)) {
            // Never a report that does not parse to what it carries.
            if (reply.kind == veskar::Reply::Kind::Report &&
                (reply.entries.empty() || veskar::ParseStatusReport(reply.text) != reply.entries))
                std::abort();
            for (const auto pay : watch.take(reply.kind, now)) {
                const auto settled =
                    pay == veskar::ReplyWatchdog::Pay::Report ? owed.report() : owed.answer();
                if (!settled.settled ||
                    (pay == veskar::ReplyWatchdog::Pay::Report && !settled.status))
                    std::abort();
            }
            if (reply.kind != veskar::Reply::Kind::Overflow && !reply.text.empty() &&
                reply.text.size() < 4)
                std::abort();
        }
        paid = debts - owed.inFlight();
        // Never more answers than debts, and one count of what is owed.
        if (owed.inFlight() > debts || paid > debts || owed.inFlight() != watch.owed())
            std::abort();
        if (assembler.size() > veskar::ReplyAssembler::Limit)
            std::abort();
    }
    return 0;
}
