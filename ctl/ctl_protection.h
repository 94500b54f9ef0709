#pragma once

#include "ctl/ctl_arguments.h"
#include "protocol/matrix_setting.h"
#include "protocol/protected_outputs.h"

#include <QString>

#include <optional>

namespace veskar::ctl {

// The outputs the panel protects at the device's address, which the client
// honours as the window does: nothing when the file cannot be read whole
// (the reason in `problem`), none with --ignore-protection or for a command
// that changes nothing.
std::optional<ProtectedOutputs> readProtection(const CtlOptions& options, QString& problem);

// Why a route or gain command may not be sent: a protected output, or an
// input gain that would make one louder (`device` is read only for that).
// Empty when it may.
QString protectionRefusal(const CtlOptions& options, const ProtectedOutputs& protection,
                          const MatrixSetting* device);
// Whether the command is a rise of an input gain, which needs the routing.
bool needsRouting(const CtlOptions& options, const ProtectedOutputs& protection);

} // namespace veskar::ctl
