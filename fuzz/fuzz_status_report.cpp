/*
 * Feeds arbitrary bytes to ParseStatusReport as text and aborts on any parsed entry outside the
 * matrix: a crosspoint entry needs a valid crosspoint index and position 1, a gain entry a valid
 * gain selector and a position from -1 to GainEntryCount - 1.
 */
#include "protocol/channels.h"
#include "protocol/status_report.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const veskar::ReportEntry& entry : veskar::ParseStatusReport(text)) {
        const bool inRange = entry.kind == veskar::ReportEntry::Kind::Crosspoint
                                 ? veskar::isCrosspointIndex(entry.index) && entry.position == 1
                                 : veskar::isGainSelector(entry.index) && entry.position >= -1 &&
                                       entry.position < veskar::GainEntryCount;
        if (!inRange)
            std::abort(); // an entry would write outside the matrix
    }
    return 0;
}
