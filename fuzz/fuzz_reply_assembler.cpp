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
        case veskar::ReplyAssembler::Outcome::Acknowledgement: {
            // Only line ends and spaces may stand before the first answer.
            const std::size_t first = buffer.text().find_first_not_of("\r\n ");
            if (first == std::string::npos || buffer.size() - first < 4 ||
                buffer.text().compare(first, 2, "OK") != 0 || buffer.answers() < 1 ||
                buffer.answers() * 4 > buffer.size())
                std::abort();
            buffer.clear();
            break;
        }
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
