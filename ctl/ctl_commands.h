#pragma once

#include "ctl/ctl_arguments.h"
#include "presets/preset_file.h"
#include "protocol/device_address.h"
#include "protocol/protected_outputs.h"

#include <QTextStream>

#include <array>
#include <optional>

namespace veskar::ctl {

class CtlClient;

enum ExitCode : int {
    ExitDone = 0,
    ExitDiffers = 1, // diff found differences, or a recall left the device different
    ExitUsage = 2,
    ExitDevice = 3, // no answer, refused or dropped
    ExitFile = 4,
    ExitProtected = 5, // a route or gain to a protected output: nothing sent
};

// Where a command reports: its results go to `out`, each problem is one line
// on `err` after `prefix` (in a batch, the prefix names the line).
struct CtlStreams {
    QTextStream& out;
    QTextStream& err;
    QString prefix = QStringLiteral("veskar24ctl: ");
};

// The preset files a command reads, read and checked before anything is sent.
struct CtlFiles {
    std::optional<PresetSetting> preset; // recall, diff
    std::array<QString, NameCount> names;
    ProtectedOutputs protection; // route, gain, recall: what the panel protects
};

// Reads the files `options` names and the protections kept for `device`, and
// checks that a save's file is new or a regular one; nothing, with the
// reason on stderr, when one cannot be read or written (ExitFile).
std::optional<CtlFiles> readCtlFiles(const CtlOptions& options, const DeviceIdentity& device,
                                     CtlStreams& streams);

// Runs one checked command, not a batch, over a connection already open;
// every line it sends passes the gate of `files.protection`.
int runOnClient(CtlClient& client, const CtlOptions& options, const CtlFiles& files,
                CtlStreams& streams);

// Runs one checked command against the device. Preset files are read and
// checked before the connection opens, so a bad file sends nothing.
int runCtl(const CtlOptions& options, QTextStream& out, QTextStream& err);

} // namespace veskar::ctl
