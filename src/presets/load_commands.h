#pragma once

#include "presets/preset_file.h"

#include <string>
#include <vector>

namespace veskar {

// What a full preset load sends to a device that answers every command:
// "All Off", "All Zero", each crosspoint that is on, each gain that is not at
// "0" (a list with no entry sends nothing), then "status".
std::vector<std::string> fullLoadCommands(const PresetSetting& preset);

} // namespace veskar
