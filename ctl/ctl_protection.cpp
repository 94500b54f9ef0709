/*
 * Checks a route, gain or recall against the outputs the panel protects before anything is sent.
 * readProtection gives the protected set (empty when no check applies) or nothing with a reason.
 * needsRouting tells the caller whether an input gain must first read the device's matrix.
 * protectionRefusal then runs a ProtectionGate on the requested change, with that matrix when
 * given, and words any refusal through refusalText.
 */
#include "ctl/ctl_protection.h"

#include "ctl/protection_cache.h"
#include "presets/protection_store.h"
#include "protocol/control_id.h"

#include <QDir>

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

QString label(int channel) {
    return QString::fromStdString(channelText(channel, ChannelStyle::Label));
}

} // namespace

std::optional<ProtectedOutputs> readProtection(const CtlOptions& options,
                                               const DeviceIdentity& device, QString& problem) {
    // Only these three commands can change the device; every other command, and any run with
    // --ignore-protection, is checked against an empty set.
    const bool changes = options.command == Command::Route || options.command == Command::Gain ||
                         options.command == Command::Recall;
    if (!changes || options.ignoreProtection)
        return ProtectedOutputs{};
    // One store a run: a batch reads the protections before every line, and
    // where they are kept does not change while it runs; read again only
    // once their folder or file has changed.
    static const ProtectionStore store;
    static ProtectionCache cache(store);
    const ProtectionStore::Read read = cache.load(device, options.host);
    // The stored outputs are returned only when the file is readable and has been checked in the
    // panel; an unchecked or damaged file refuses the command.
    if (read.state != ProtectionStore::Read::State::Damaged && !read.unchecked)
        return read.outputs;
    const QString shown = QString::fromStdString(device.label());
    if (read.state != ProtectionStore::Read::State::Damaged) {
        problem = QStringLiteral("the protected outputs of %1 were found damaged and have not "
                                 "been checked in the panel (Edit > Protections Checked); "
                                 "nothing sent (--ignore-protection goes ahead without them)")
                      .arg(shown);
        return std::nullopt;
    }
    // The panel sets it aside and says so; here nothing is sent without it.
    problem = QStringLiteral("the protected outputs of %1 cannot be read (%2): %3; nothing sent "
                             "(--ignore-protection goes ahead without them)")
                  .arg(shown, read.problem, QDir::toNativeSeparators(store.pathFor(device)));
    return std::nullopt;
}

QString refusalText(const ProtectionGate::Refusal& refusal) {
    using Kind = ProtectionGate::Refusal::Kind;
    // Protected and WholeMatrix share one message naming the output; a kind outside these cases
    // ends at the generic text after the switch.
    switch (refusal.kind) {
    case Kind::Protected:
    case Kind::WholeMatrix:
        return QStringLiteral("Output %1 is protected; nothing sent (--ignore-protection "
                              "overrides)")
            .arg(label(refusal.output));
    case Kind::FeedsProtected:
        return QStringLiteral("Input %1 feeds Output %2, which is protected; nothing sent "
                              "(--ignore-protection overrides)")
            .arg(label(refusal.input), label(refusal.output));
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("a command no check of the protections knows; nothing sent");
}

bool needsRouting(const CtlOptions& options, const ProtectedOutputs& protection) {
    // True only when something is protected and the gain is on the input side, since such a gain's
    // effect on outputs depends on the crosspoints: the caller must read the routing first and
    // pass it to protectionRefusal.
    return options.command == Command::Gain && protection.any() &&
           gainSide(options.gainSelector) == Side::Input;
}

QString protectionRefusal(const CtlOptions& options, const ProtectedOutputs& protection,
                          const MatrixSetting* device) {
    const ProtectionGate gate(protection);
    // Without a device matrix the gate compares against a default MatrixSetting, passed as both
    // matrices the gate takes.
    const MatrixSetting held = device ? *device : MatrixSetting{};
    std::optional<ProtectionGate::Refusal> refusal;
    if (options.command == Command::Route) {
        const int k = crosspointIndex(options.input, options.output);
        // The gate is given the crosspoint's index, its held value and the wanted one (1 for on, 0
        // for off).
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
    // Commands other than route and gain, recall among them, reach here with no refusal and return
    // an empty string, so they may be sent.
    return refusal ? refusalText(*refusal) : QString();
}

} // namespace veskar::ctl
