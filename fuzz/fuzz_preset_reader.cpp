#include "presets/code_page.h"
#include "presets/load_commands.h"
#include "presets/preset_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// What a text read from any file becomes once saved: the code page, with a
// CR (which would end the line) as a space.
QString saved(const QString& text) {
    return veskar::fromWindows1252(veskar::toWindows1252(text)).replace(QLatin1Char('\r'), ' ');
}

} // namespace

// Reads any bytes the way the load does. A file that fails the check must
// yield no command at all; one that passes holds only values the window and
// the device can take, never more than a full load's 627 commands, and saved
// again it reads back as the same setting, line ends and encoding aside.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const veskar::PresetRead read = veskar::readPreset(bytes);
    const std::vector<std::string> commands =
        read ? veskar::fullLoadCommands(*read.setting) : std::vector<std::string>{};
    if (!read) {
        // A refusal names one of the 673 lines (present or missing), or a
        // line after them that reads as a shifted crosspoint or gain line.
        const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
        const qsizetype last = std::max<qsizetype>(veskar::PresetLineCount, lines);
        if (!commands.empty() || read.problem.line < 1 || read.problem.line > last ||
            read.problem.what.isEmpty())
            std::abort();
        return 0;
    }
    const veskar::PresetSetting& preset = *read.setting;
    for (int value : preset.crosspoints)
        if (value != 0 && value != 1)
            std::abort();
    for (int entry : preset.gains)
        if (entry < -1 || entry >= veskar::GainEntryCount)
            std::abort();
    if (commands.size() > 627)
        std::abort();
    for (const std::string& command : commands)
        if (command.size() < 3 || command.compare(command.size() - 2, 2, "\r\n") != 0)
            std::abort();
    // Without a byte-order mark the text is the code page, which must read
    // back to the same text.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        for (const QString& name : preset.names)
            if (veskar::fromWindows1252(veskar::toWindows1252(name)) != name)
                std::abort();

    const QByteArray again = veskar::encodePreset(preset);
    // An address whose code-page bytes are a byte-order mark's (typed
    // "ï»¿...") is read back as one: the format cannot tell them apart.
    if (again.startsWith("\xEF\xBB\xBF"))
        return 0;
    const veskar::PresetRead reread = veskar::readPreset(again);
    if (!reread || reread.setting->host != saved(preset.host) ||
        reread.setting->crosspoints != preset.crosspoints || reread.setting->gains != preset.gains)
        std::abort();
    for (std::size_t n = 0; n < preset.names.size(); ++n)
        if (reread.setting->names[n] != saved(preset.names[n]))
            std::abort();
    return 0;
}
