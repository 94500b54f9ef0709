#include "presets/code_page.h"
#include "presets/preset_file.h"
#include "protocol/number_text.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <limits>

// Reads a preset file the way the load does: line by line, names decoded,
// crosspoint and gain lines read as numbers and rounded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    veskar::PresetLineReader reader(device);
    for (int n = 0; n < veskar::PresetLineCount; ++n) {
        const auto line = reader.next();
        if (!line)
            break;
        if (n <= veskar::NameCount) {
            if (veskar::toWindows1252(veskar::fromWindows1252(*line)) != *line)
                std::abort(); // the code page must read back to the same bytes
            continue;
        }
        const double value = veskar::presetLineValue(*line);
        const auto entry = veskar::roundHalfEven(value, std::numeric_limits<short>::min(),
                                                 std::numeric_limits<short>::max());
        if (entry && (*entry < std::numeric_limits<short>::min() ||
                      *entry > std::numeric_limits<short>::max()))
            std::abort();
    }
    return 0;
}
