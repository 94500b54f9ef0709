#include "protocol/reply_assembler.h"
#include "protocol/reply_settler.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
using veskar::Settlement;

// A record settles one debt, older than any settled after it, of the kind
// its record names.
void check(const Settlement& settlement, std::uint32_t& lastSerial) {
    const auto& debt = settlement.debt;
    switch (settlement.kind) {
    case Settlement::Kind::Lost:
    case Settlement::Kind::Overflow:
        if (debt.settled)
            std::abort();
        return;
    case Settlement::Kind::Reported:
        if (!debt.status || settlement.reply.kind != veskar::Reply::Kind::Report)
            std::abort();
        break;
    case Settlement::Kind::NoReport:
        if (!debt.status)
            std::abort();
        break;
    case Settlement::Kind::Answered:
        if (debt.status)
            std::abort();
        break;
    }
    if (!debt.settled || debt.serial <= lastSerial)
        std::abort();
    lastSerial = debt.serial;
}
} // namespace

// The input is cut into arrivals at every 0xFF byte, as a peer might send it.
// A byte 0xFE before an arrival sends a command first, 0xFD a "status", 0xFC
// lets the clock run a second. The settler reads each arrival as the panel's
// link and veskar24ctl do; a second assembler shows what it was given.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veskar::ReplyAssembler assembler;
    veskar::ReplyAssembler settled;
    veskar::ReplySettler settler(settled);
    std::int64_t now = 0;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::size_t debts = 0;
    std::uint32_t lastSerial = 0;
    while (!rest.empty()) {
        while (!rest.empty() &&
               (rest.front() == '\xFE' || rest.front() == '\xFD' || rest.front() == '\xFC')) {
            if (rest.front() == '\xFC') {
                now += 1000;
                if (const auto expired = settler.expire(now)) {
                    check(*expired, lastSerial);
                    if (expired->kind == Settlement::Kind::Lost)
                        settler.reset();
                }
            } else if (rest.front() == '\xFE') {
                settler.sent(now, static_cast<int>(debts % 700) - 50);
                ++debts;
            } else {
                settler.statusSent(now);
                ++debts;
            }
            rest.remove_prefix(1);
        }
        const std::size_t cut = rest.find('\xFF');
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        for (const veskar::Reply& reply : assembler.append(piece)) {
            // Never a report that does not parse to what it carries.
            if (reply.kind == veskar::Reply::Kind::Report &&
                (reply.entries.empty() || veskar::ParseStatusReport(reply.text) != reply.entries))
                std::abort();
            if (reply.kind != veskar::Reply::Kind::Overflow && !reply.text.empty() &&
                reply.text.size() < 4)
                std::abort();
        }
        settler.arrived(piece, now);
        while (const auto settlement = settler.next(now)) {
            check(*settlement, lastSerial);
            if (settlement->kind == Settlement::Kind::Reported &&
                veskar::ParseStatusReport(settlement->reply.text) != settlement->reply.entries)
                std::abort();
        }
        // Never more settled than sent, and the watch and the debts agree.
        const auto& pending = settler.pending();
        if (pending.inFlight() > debts || lastSerial > debts ||
            pending.owesAnything() != settler.owesAnything())
            std::abort();
        if (assembler.size() > veskar::ReplyAssembler::Limit || settled.size() != assembler.size())
            std::abort();
    }
    return 0;
}
