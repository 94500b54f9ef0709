#pragma once

#include "ctl/core/ctl_arguments.h"
#include "ctl/core/ctl_output.h"
#include "protocol/protected_outputs.h"

#include <string_view>

namespace veskar::ctl {

class CtlClient;

// Says what the client last failed at: a refusal (ExitProtected) or the
// device (ExitDevice).
int deviceFailure(const CtlClient& client, CtlOutput& output, std::string_view prefix);

// Runs a route or a gain over a connection already open, through the gate of
// `protection`: refused before anything is sent (an input gain once the
// routing is read).
int runRouteOrGain(CtlClient& client, const CtlOptions& options, const ProtectedOutputs& protection,
                   CtlOutput& output, std::string_view prefix);

// A route or a gain from the command line: the device looked up, its
// protections read, then the connection opened, unless they refuse it.
int runRouteOrGainCommand(const CtlOptions& options, CtlOutput& output);

} // namespace veskar::ctl
