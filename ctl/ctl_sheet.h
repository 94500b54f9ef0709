#pragma once

#include "ctl/core/ctl_arguments.h"

#include <QTextStream>

namespace veskar::ctl {

// Writes the patch sheet of options.preset as PDF to options.outputFile. It
// lays text out in fonts, which takes a QGuiApplication; that library and
// the ones it pulls in are veskar24ctl-sheet's alone, so the commands that
// talk to a device never load them.
int writeSheet(const CtlOptions& options, QTextStream& err);

} // namespace veskar::ctl
