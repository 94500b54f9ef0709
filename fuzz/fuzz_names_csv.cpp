#include "presets/names_csv.h"

#include <cstdint>
#include <cstdlib>

// Reads any bytes as an import of names. A refusal says why; a file taken
// names only channels that exist, each with a name an import may give, and
// written out again reads back to the same names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const veskar::NamesCsvRead read = veskar::readNamesCsv(bytes);
    if (!read) {
        if (read.problem.isEmpty() || read.line < 0)
            std::abort();
        return 0;
    }
    std::array<QString, veskar::NameCount> names;
    for (const auto& [index, name] : *read.names) {
        if (index < 0 || index >= veskar::NameCount || name.size() > veskar::ChannelNameLimit)
            std::abort();
        for (QChar c : name)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                std::abort();
        names[static_cast<std::size_t>(index)] = name;
    }
    const veskar::NamesCsvRead again = veskar::readNamesCsv(veskar::namesToCsv(names));
    if (!again || again.names->size() != std::size_t(veskar::NameCount))
        std::abort();
    for (const auto& [index, name] : *again.names)
        if (name != names[static_cast<std::size_t>(index)])
            std::abort();
    return 0;
}
