#include "ctl/core/ctl_protection.h"

#include "ctl/core/protection_cache.h"
#include "protocol/control_id.h"

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

std::string label(int channel) {
    return channelText(channel, ChannelStyle::Label);
}

} // namespace

std::optional<ProtectedOutputs> readProtection(const CtlOptions& options,
                                               const DeviceIdentity& device, std::string& problem) {
    const bool changes = options.command == Command::Route || options.command == Command::Gain ||
                         options.command == Command::Recall;
    if (!changes || options.ignoreProtection)
        return ProtectedOutputs{};
    // One folder a run: a batch reads the protections before every line, and
    // where they are kept does not change while it runs; read again only
    // once their folder or file has changed.
    static ProtectionCache cache(protectionsFolder());
    const DeviceProtectionsRead read = cache.load(device, options.host);
    const bool damaged = read.file.state == ProtectionsFileRead::State::Damaged;
    if (!damaged && !read.unchecked)
        return read.file.outputs;
    const std::string shown = device.label();
    if (!damaged) {
        problem = "the protected outputs of " + shown +
                  " were found damaged and have not been checked in the panel (Edit > "
                  "Protections Checked); nothing sent (--ignore-protection goes ahead without "
                  "them)";
        return std::nullopt;
    }
    // The panel sets it aside and says so; here nothing is sent without it.
    problem = "the protected outputs of " + shown + " cannot be read (" + read.file.problem +
              "): " + read.path + "; nothing sent (--ignore-protection goes ahead without them)";
    return std::nullopt;
}

std::string refusalText(const ProtectionGate::Refusal& refusal) {
    using Kind = ProtectionGate::Refusal::Kind;
    switch (refusal.kind) {
    case Kind::Protected:
    case Kind::WholeMatrix:
        return "Output " + label(refusal.output) +
               " is protected; nothing sent (--ignore-protection overrides)";
    case Kind::FeedsProtected:
        return "Input " + label(refusal.input) + " feeds Output " + label(refusal.output) +
               ", which is protected; nothing sent (--ignore-protection overrides)";
    case Kind::Unknown:
        break;
    }
    return "a command no check of the protections knows; nothing sent";
}

bool needsRouting(const CtlOptions& options, const ProtectedOutputs& protection) {
    return options.command == Command::Gain && protection.any() &&
           gainSide(options.gainSelector) == Side::Input;
}

std::string protectionRefusal(const CtlOptions& options, const ProtectedOutputs& protection,
                              const MatrixSetting* device) {
    const ProtectionGate gate(protection);
    const MatrixSetting held = device ? *device : MatrixSetting{};
    std::optional<ProtectionGate::Refusal> refusal;
    if (options.command == Command::Route) {
        const int k = crosspointIndex(options.input, options.output);
        refusal = gate.check(k, held.crosspoints[static_cast<std::size_t>(k)], options.on ? 1 : 0,
                             held, held);
    } else if (options.command == Command::Gain) {
        // An input gain is decided once the routing is read.
        if (gainSide(options.gainSelector) == Side::Input && !device)
            return {};
        const int item = ControlId::gain(options.gainSelector).item();
        refusal = gate.check(item, held.gains[static_cast<std::size_t>(options.gainSelector)],
                             options.gainEntry, held, held);
    }
    return refusal ? refusalText(*refusal) : std::string();
}

} // namespace veskar::ctl
