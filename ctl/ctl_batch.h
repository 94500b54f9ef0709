#pragma once

#include "ctl/ctl_arguments.h"
#include "protocol/device_address.h"

#include <QTextStream>

namespace veskar::ctl {

// Runs the commands of a batch, options.batchFile (a regular file) or stdin,
// over one connection. The whole batch (at most 10000 lines) is read and
// every line checked, with the preset files it names (but those an earlier
// line saves, read when their line runs), before anything is
// sent: a batch with a bad line sends nothing, and each bad line is named.
// It then stops at the first line that fails, or with keepGoing runs the rest
// and returns the first failure's status; a device failure always ends it,
// since an answer that did not come may still come as the next command's.
// `device` is the batch's, looked up once: every line acts on it.
int runBatch(const CtlOptions& batch, const DeviceIdentity& device, QTextStream& out,
             QTextStream& err);

} // namespace veskar::ctl
