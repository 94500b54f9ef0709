#pragma once

#include "ctl/core/ctl_arguments.h"
#include "protocol/device_address.h"
#include "protocol/matrix_setting.h"
#include "protocol/protected_outputs.h"
#include "protocol/protection_gate.h"

#include <optional>
#include <string>

namespace veskar::ctl {

// The outputs the panel protects at the device (whatever spelling of its
// address reached it), which the client honours as the window does:
// nothing when the file cannot be read whole (the reason in `problem`),
// none with --ignore-protection or for a command that changes nothing.
std::optional<ProtectedOutputs> readProtection(const CtlOptions& options,
                                               const DeviceIdentity& device, std::string& problem);

// How the client words a refusal of the device's gate.
std::string refusalText(const ProtectionGate::Refusal& refusal);

// Why a route or gain command may not be sent, as the device's gate
// decides: a protected output, or an input gain that would make one louder
// (`device` is read only for that). Empty when it may.
std::string protectionRefusal(const CtlOptions& options, const ProtectedOutputs& protection,
                              const MatrixSetting* device);
// Whether the command is a rise of an input gain, which needs the routing.
bool needsRouting(const CtlOptions& options, const ProtectedOutputs& protection);

} // namespace veskar::ctl
