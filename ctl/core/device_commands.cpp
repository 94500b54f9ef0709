#include "ctl/core/device_commands.h"

#include "ctl/core/ctl_client.h"
#include "ctl/core/ctl_device.h"
#include "ctl/core/ctl_protection.h"
#include "protocol/commands.h"
#include "protocol/report_setting.h"
#include "protocol/status_report.h"

namespace veskar::ctl {

int deviceFailure(const CtlClient& client, CtlOutput& output, std::string_view prefix) {
    output.problem(prefix, client.error());
    return client.refused() ? ExitProtected : ExitDevice;
}

int runRouteOrGain(CtlClient& client, const CtlOptions& options, const ProtectedOutputs& protection,
                   CtlOutput& output, std::string_view prefix) {
    client.setGate(ProtectionGate(protection));
    // Refused before anything is sent; an input gain needs the routing first.
    std::optional<MatrixSetting> routing;
    if (needsRouting(options, protection)) {
        const auto report = client.status();
        if (!report)
            return deviceFailure(client, output, prefix);
        MatrixSetting unknownGains;
        unknownGains.gains.fill(-1);
        routing = settingOfReport(ParseStatusReport(*report), unknownGains);
    }
    if (const std::string refused =
            protectionRefusal(options, protection, routing ? &*routing : nullptr);
        !refused.empty()) {
        output.problem(prefix, refused);
        return ExitProtected;
    }
    const bool sent =
        options.command == CtlOptions::Command::Route
            ? client.command(CrosspointCommand(crosspointIndex(options.input, options.output),
                                               options.on ? 1 : 0))
            : client.command(GainCommand(options.gainSelector, gainEntryText(options.gainEntry)));
    return sent ? ExitDone : deviceFailure(client, output, prefix);
}

int runRouteOrGainCommand(const CtlOptions& options, CtlOutput& output) {
    // One device, looked up once: its protections and its connection.
    std::string problem;
    const auto device = lookUpDevice(options.host, options.port, problem);
    if (!device) {
        output.problem(ProgramPrefix, problem);
        return ExitDevice;
    }
    const auto protection = readProtection(options, *device, problem);
    if (!protection) {
        output.problem(ProgramPrefix, problem);
        return ExitFile;
    }
    // A route or output gain refused needs no connection.
    if (const std::string refused = protectionRefusal(options, *protection, nullptr);
        !refused.empty()) {
        output.problem(ProgramPrefix, refused);
        return ExitProtected;
    }
    CtlClient client;
    if (!client.open(*device))
        return deviceFailure(client, output, ProgramPrefix);
    return runRouteOrGain(client, options, *protection, output, ProgramPrefix);
}

} // namespace veskar::ctl
