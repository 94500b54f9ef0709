#include "presets/load_commands.h"

#include "protocol/commands.h"

namespace veskar {

std::vector<std::string> fullLoadCommands(const PresetSetting& preset) {
    std::vector<std::string> commands{std::string(AllOffCommand), std::string(AllZeroCommand)};
    for (int k = 0; k < CrosspointCount; ++k)
        if (preset.crosspoints[static_cast<std::size_t>(k)] == 1)
            commands.push_back(CrosspointCommand(k, 1));
    for (int g = 0; g < GainCount; ++g) {
        const int entry = preset.gains[static_cast<std::size_t>(g)];
        if (isGainEntry(entry) && entry != NeutralGainEntry)
            commands.push_back(GainCommand(g, gainEntryText(entry)));
    }
    commands.emplace_back(StatusCommand);
    return commands;
}

} // namespace veskar
