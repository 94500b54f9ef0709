#pragma once

#include "protocol/reply_assembler.h"

#include <string>

namespace veskar {

// The program-wide variables. The main window owns the one instance.
struct ProgramVariables {
    ReplyAssembler ReplyBuffer;  // text received since it was last cleared
    bool SendEnabled = false;    // false until the first status report is applied
    bool SkipHostOnLoad = false; // true while a preset loads without its address
    std::string PresetPath;      // UTF-8 path of the preset chosen for loading
};

} // namespace veskar
