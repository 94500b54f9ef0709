#include "presets/load_commands.h"

#include "protocol/commands.h"

namespace veskar {

std::vector<LoadStep> fullLoadSteps(const PresetSetting& preset) {
    using Kind = LoadStep::Kind;
    std::vector<LoadStep> steps;
    steps.reserve(2 + CrosspointCount + GainCount + 1);
    steps.push_back({Kind::Command, 0, 0, true, std::string(AllOffCommand)});
    steps.push_back({Kind::Command, 0, 0, true, std::string(AllZeroCommand)});
    for (int g = 0; g < GainCount; ++g) {
        const int entry = preset.gains[static_cast<std::size_t>(g)];
        const bool sends = isGainEntry(entry) && entry != NeutralGainEntry;
        steps.push_back(
            {Kind::Gain, g, entry, sends, sends ? GainCommand(g, gainEntryText(entry)) : ""});
    }
    // Routes go on only once both their gains are where the preset wants them:
    // a route on at "0" before its gains come down would sound louder than
    // both the setting before and the preset.
    for (int k = 0; k < CrosspointCount; ++k) {
        const bool on = preset.crosspoints[static_cast<std::size_t>(k)] == 1;
        steps.push_back({Kind::Crosspoint, k, on ? 1 : 0, on, on ? CrosspointCommand(k, 1) : ""});
    }
    steps.push_back({Kind::Command, 0, 0, true, std::string(StatusCommand)});
    return steps;
}

std::vector<std::string> fullLoadCommands(const PresetSetting& preset) {
    std::vector<std::string> commands;
    for (const LoadStep& step : fullLoadSteps(preset))
        if (step.sends)
            commands.push_back(step.command);
    return commands;
}

} // namespace veskar
