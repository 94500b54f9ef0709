#pragma once

#include "ctl/ctl_arguments.h"

#include <QTextStream>

namespace veskar::ctl {

// Runs the commands of a batch, options.batchFile or stdin, over one
// connection opened when the first command runs. Each line is read, checked
// and run before the next is read, so a pipe's lines run as they come. It
// stops at the first line that fails, or with keepGoing runs the rest and
// returns the first failure's status; a device failure always ends it, since
// an answer that did not come may still come as the next command's.
int runBatch(const CtlOptions& batch, QTextStream& out, QTextStream& err);

} // namespace veskar::ctl
