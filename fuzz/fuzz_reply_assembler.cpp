#include "link/pending_changes.h"
#include "protocol/reply_assembler.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// The input is cut into arrivals at every 0xFF byte, as a peer might send it.
// A byte 0xFE before an arrival sends a command first, 0xFD a "status".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veskar::ReplyAssembler assembler;
    veskar::PendingChanges owed;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::size_t debts = 0;
    std::size_t paid = 0;
    while (!rest.empty()) {
        while (!rest.empty() && (rest.front() == '\xFE' || rest.front() == '\xFD')) {
            if (rest.front() == '\xFE')
                owed.sent(static_cast<int>(debts % 700) - 50);
            else
                owed.statusSent();
            ++debts;
            rest.remove_prefix(1);
        }
        const std::size_t cut = rest.find('\xFF');
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        for (const veskar::Reply& reply : assembler.append(piece)) {
            if (reply.kind == veskar::Reply::Kind::Report) {
                // Never a report that does not parse to what it carries.
                if (reply.entries.empty() || veskar::ParseStatusReport(reply.text) != reply.entries)
                    std::abort();
                const auto settled = owed.report();
                if (settled.settled && !settled.status)
                    std::abort();
            } else if (reply.kind != veskar::Reply::Kind::Overflow) {
                owed.answer();
            }
            if (reply.kind != veskar::Reply::Kind::Overflow && !reply.text.empty() &&
                reply.text.size() < 4)
                std::abort();
        }
        paid = debts - owed.inFlight();
        // Never more answers than debts.
        if (owed.inFlight() > debts || paid > debts)
            std::abort();
        if (assembler.size() > veskar::ReplyAssembler::Limit)
            std::abort();
    }
    return 0;
}
