#pragma once

#include "ctl/ctl_arguments.h"

#include <QTextStream>

namespace veskar::ctl {

enum ExitCode : int {
    ExitDone = 0,
    ExitDiffers = 1, // diff found differences, or a recall left the device different
    ExitUsage = 2,
    ExitDevice = 3, // no answer, refused or dropped
    ExitFile = 4,
};

// Runs one checked command against the device. Preset files are read and
// checked before the connection opens, so a bad file sends nothing.
int runCtl(const CtlOptions& options, QTextStream& out, QTextStream& err);

} // namespace veskar::ctl
