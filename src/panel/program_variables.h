#pragma once

#include "protocol/reply_assembler.h"

namespace veskar {

// The program-wide variables. The main window owns the one instance.
struct ProgramVariables {
    ReplyAssembler ReplyBuffer; // text received since it was last cleared
    bool SendEnabled = false;   // false until the first status report is applied
};

// Sets a flag for a scope and the opposite value after it: the code's own
// changes to the window turn sending off around them.
class FlagFor {
public:
    FlagFor(bool& flag, bool during) : m_flag(flag), m_after(!during) { flag = during; }
    ~FlagFor() { m_flag = m_after; }
    FlagFor(const FlagFor&) = delete;
    FlagFor& operator=(const FlagFor&) = delete;

private:
    bool& m_flag;
    bool m_after;
};

} // namespace veskar
