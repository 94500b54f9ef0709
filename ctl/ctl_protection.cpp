#include "ctl/ctl_protection.h"

#include "presets/protection_store.h"
#include "protocol/control_id.h"

#include <QDir>

namespace veskar::ctl {

namespace {

using Command = CtlOptions::Command;

QString outputName(int output) {
    return QStringLiteral("Output ") +
           QString::fromStdString(channelText(output, ChannelStyle::Label));
}

// The protected output an input gain's change from `from` to `to` would
// make louder, or 0: the panel's own rule decides. The routes of a protected
// output stay as they are, so `now` tells what the input feeds.
int outputMadeLouder(const ProtectedOutputs& protection, const MatrixSetting& now, int selector,
                     int from, int to) {
    if (gainSide(selector) != Side::Input ||
        !protection.keepsChange(ControlId::gain(selector).item(), from, to, now, now))
        return 0;
    for (int output = 1; output <= ChannelsPerSide; ++output)
        if (protection.contains(output) && now.crosspoints[static_cast<std::size_t>(
                                               crosspointIndex(gainChannel(selector), output))])
            return output;
    return 0;
}

} // namespace

std::optional<ProtectedOutputs> readProtection(const CtlOptions& options, QString& problem) {
    const bool changes = options.command == Command::Route || options.command == Command::Gain ||
                         options.command == Command::Recall;
    if (!changes || options.ignoreProtection)
        return ProtectedOutputs{};
    const ProtectionStore store;
    const ProtectionStore::Read read = store.load(options.host, false);
    if (read.state != ProtectionStore::Read::State::Damaged && !read.unchecked)
        return read.outputs;
    if (read.state != ProtectionStore::Read::State::Damaged) {
        problem = QStringLiteral("the protected outputs of %1 were found damaged and have not "
                                 "been checked in the panel (Edit > Protections Checked); "
                                 "nothing sent (--ignore-protection goes ahead without them)")
                      .arg(options.host);
        return std::nullopt;
    }
    // The panel sets it aside and says so; here nothing is sent without it.
    problem =
        QStringLiteral("the protected outputs of %1 cannot be read (%2): %3; nothing sent "
                       "(--ignore-protection goes ahead without them)")
            .arg(options.host, read.problem, QDir::toNativeSeparators(store.pathFor(options.host)));
    return std::nullopt;
}

bool needsRouting(const CtlOptions& options, const ProtectedOutputs& protection) {
    return options.command == Command::Gain && protection.any() &&
           gainSide(options.gainSelector) == Side::Input;
}

QString protectionRefusal(const CtlOptions& options, const ProtectedOutputs& protection,
                          const MatrixSetting* device) {
    const QString refused = QStringLiteral("%1 is protected; nothing sent (--ignore-protection "
                                           "overrides)");
    if (options.command == Command::Route && protection.contains(options.output))
        return refused.arg(outputName(options.output));
    if (options.command != Command::Gain)
        return {};
    const int channel = gainChannel(options.gainSelector);
    if (gainSide(options.gainSelector) == Side::Output)
        return protection.contains(channel) ? refused.arg(outputName(channel)) : QString();
    if (!device)
        return {};
    const int louder = outputMadeLouder(
        protection, *device, options.gainSelector,
        device->gains[static_cast<std::size_t>(options.gainSelector)], options.gainEntry);
    if (louder == 0)
        return {};
    return QStringLiteral("Input %1 feeds %2, which is protected; nothing sent "
                          "(--ignore-protection overrides)")
        .arg(QString::fromStdString(channelText(channel, ChannelStyle::Label)), outputName(louder));
}

} // namespace veskar::ctl
