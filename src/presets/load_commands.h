#pragma once

#include "presets/preset_file.h"

#include <string>
#include <vector>

namespace veskar {

// One step of a full preset load, in order: "All Off", "All Zero", every
// gain list, every crosspoint, then "status". A crosspoint or gain step
// always sets its control; it sends only when `sends` says so.
struct LoadStep {
    enum class Kind { Command, Crosspoint, Gain };
    Kind kind = Kind::Command;
    int index = 0;      // crosspoint index or gain selector
    int value = 0;      // 0/1 for a crosspoint, the gain entry for a gain
    bool sends = false; // a command goes out and is waited for
    std::string command;
};

// The one rule of what a full load sends: each crosspoint that is on, each
// gain that is not at "0" (a list with no entry sends nothing and ends at "0",
// where "All Zero" left it).
std::vector<LoadStep> fullLoadSteps(const PresetSetting& preset);

// The commands of those steps, for a device that answers every command.
std::vector<std::string> fullLoadCommands(const PresetSetting& preset);

} // namespace veskar
