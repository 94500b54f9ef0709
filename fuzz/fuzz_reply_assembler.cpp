#include "protocol/reply_assembler.h"
#include "protocol/status_report.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// The input is cut into arrivals at every 0xFF byte, as a peer might send it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    veskar::ReplyAssembler buffer;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\xFF');
        const std::string_view piece = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        switch (buffer.append(piece)) {
        case veskar::ReplyAssembler::Outcome::Acknowledgement:
            if (buffer.size() < 4 || buffer.text().compare(0, 2, "OK") != 0)
                std::abort();
            buffer.clear();
            break;
        case veskar::ReplyAssembler::Outcome::Report:
            veskar::ParseStatusReport(buffer.text());
            buffer.clear();
            break;
        case veskar::ReplyAssembler::Outcome::Overflow:
            buffer.clear();
            break;
        case veskar::ReplyAssembler::Outcome::Pending:
            if (buffer.size() > veskar::ReplyAssembler::Limit)
                std::abort();
            break;
        }
    }
    return 0;
}
