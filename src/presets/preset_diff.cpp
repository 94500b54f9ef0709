/*
 * Compares two preset settings and turns each difference into words for the operator and commands
 * for the device. comparePreset walks crosspoints, gains, names and host, in that order, and
 * yields one PresetDifference per mismatch. compareFiles drops the address difference. describe
 * and sidesOf word a difference using the channel names held in `now`. recallOrder keeps only
 * route and gain differences and stable-sorts them by a loudness rank, and recallCommands turns
 * each into its protocol string through commandOf.
 */
#include "presets/preset_diff.h"

#include "protocol/commands.h"

#include <algorithm>
#include <iterator>

namespace veskar {

namespace {

std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

// Names are indexed like gain selectors, so the side and channel pick the name. With an empty name
// the label is the bare token; otherwise it is "name (token)".
QString channelLabel(Side side, int channel, const PresetSetting& now) {
    const QString token = QString::fromStdString(channelText(channel, ChannelStyle::Label));
    const QString& name = now.names[at(gainSelector(side, channel))];
    return name.isEmpty() ? token : QStringLiteral("%1 (%2)").arg(name, token);
}

// A preset gain line with no entry leaves the channel at "0", as a full load does.
int wantedGain(int presetGain) {
    // Any value that isn't a gain entry, such as -1, is compared as NeutralGainEntry.
    return isGainEntry(presetGain) ? presetGain : NeutralGainEntry;
}

QString gainText(int entry) {
    return isGainEntry(entry) ? QString::fromStdString(gainEntryText(entry))
                              : QStringLiteral("none");
}

} // namespace

std::vector<PresetDifference> comparePreset(const PresetSetting& preset, const PresetSetting& now) {
    using Kind = PresetDifference::Kind;
    std::vector<PresetDifference> differences;
    for (int k = 0; k < CrosspointCount; ++k) {
        // A crosspoint counts as on only when it is exactly 1, so 0 and any other value both read
        // as off.
        const bool want = preset.crosspoints[at(k)] == 1;
        const bool have = now.crosspoints[at(k)] == 1;
        if (want != have)
            differences.push_back({want ? Kind::RouteAdded : Kind::RouteRemoved, k, 0, 0, {}, {}});
    }
    for (int g = 0; g < GainCount; ++g) {
        const int want = wantedGain(preset.gains[at(g)]);
        // The current gain is compared raw. A channel with no entry now (-1) against a wanted 12
        // gives a difference from -1 to 12.
        const int have = now.gains[at(g)];
        if (want != have)
            differences.push_back({Kind::GainChanged, g, have, want, {}, {}});
    }
    for (int n = 0; n < NameCount; ++n)
        if (preset.names[at(n)] != now.names[at(n)])
            differences.push_back(
                {Kind::NameChanged, n, 0, 0, now.names[at(n)], preset.names[at(n)]});
    if (preset.host != now.host)
        differences.push_back({Kind::AddressChanged, 0, 0, 0, now.host, preset.host});
    return differences;
}

std::vector<PresetDifference> compareFiles(const PresetSetting& preset,
                                           const PresetSetting& other) {
    std::vector<PresetDifference> differences = comparePreset(preset, other);
    // Drops only the address difference, keeping the order comparePreset produced.
    std::erase_if(differences, [](const PresetDifference& d) {
        return d.kind == PresetDifference::Kind::AddressChanged;
    });
    return differences;
}

MatrixSetting matrixOf(const PresetSetting& setting) {
    MatrixSetting matrix;
    matrix.crosspoints = setting.crosspoints;
    matrix.gains = setting.gains;
    return matrix;
}

PresetSetting withMatrix(PresetSetting setting, const MatrixSetting& matrix) {
    setting.crosspoints = matrix.crosspoints;
    setting.gains = matrix.gains;
    return setting;
}

bool touchesDevice(const PresetDifference& difference) {
    using Kind = PresetDifference::Kind;
    return difference.kind == Kind::RouteAdded || difference.kind == Kind::RouteRemoved ||
           difference.kind == Kind::GainChanged;
}

QString describe(const PresetDifference& d, const PresetSetting& now) {
    using Kind = PresetDifference::Kind;
    switch (d.kind) {
    case Kind::RouteAdded:
    case Kind::RouteRemoved:
        return QStringLiteral("%1 route %2 \u2192 %3")
            .arg(d.kind == Kind::RouteAdded ? QStringLiteral("Adds") : QStringLiteral("Removes"),
                 channelLabel(Side::Input, crosspointInput(d.index), now),
                 channelLabel(Side::Output, crosspointOutput(d.index), now));
    case Kind::GainChanged:
        return QStringLiteral("Gain of %1 %2: %3 \u2192 %4")
            .arg(gainSide(d.index) == Side::Input ? QStringLiteral("input")
                                                  : QStringLiteral("output"),
                 channelLabel(gainSide(d.index), gainChannel(d.index), now), gainText(d.from),
                 gainText(d.to));
    case Kind::NameChanged:
        // The name difference shows the bare channel number, not channelLabel, because the name in
        // `now` is one side of the change itself.
        return QStringLiteral("Name of %1 %2: \u201c%3\u201d \u2192 \u201c%4\u201d")
            .arg(gainSide(d.index) == Side::Input ? QStringLiteral("input")
                                                  : QStringLiteral("output"))
            .arg(gainChannel(d.index))
            .arg(d.oldText, d.newText);
    case Kind::AddressChanged:
        return QStringLiteral("Device address: %1 \u2192 %2").arg(d.oldText, d.newText);
    }
    // Reached only if `kind` holds a value outside the enum.
    return {};
}

DifferenceSides sidesOf(const PresetDifference& d, const PresetSetting& now) {
    using Kind = PresetDifference::Kind;
    const auto side = [](int index) {
        return gainSide(index) == Side::Input ? QStringLiteral("input") : QStringLiteral("output");
    };
    switch (d.kind) {
    case Kind::RouteAdded:
    case Kind::RouteRemoved: {
        const bool added = d.kind == Kind::RouteAdded;
        // The first value is the state in `now`, the second the preset's: an added route is off
        // now and on in the preset.
        return {QStringLiteral("Route %1 \u2192 %2")
                    .arg(channelLabel(Side::Input, crosspointInput(d.index), now),
                         channelLabel(Side::Output, crosspointOutput(d.index), now)),
                added ? QStringLiteral("off") : QStringLiteral("on"),
                added ? QStringLiteral("on") : QStringLiteral("off")};
    }
    case Kind::GainChanged:
        return {QStringLiteral("Gain of %1 %2")
                    .arg(side(d.index), channelLabel(gainSide(d.index), gainChannel(d.index), now)),
                gainText(d.from), gainText(d.to)};
    case Kind::NameChanged:
        return {QStringLiteral("Name of %1 %2").arg(side(d.index)).arg(gainChannel(d.index)),
                d.oldText, d.newText};
    case Kind::AddressChanged:
        return {QStringLiteral("Device address"), d.oldText, d.newText};
    }
    return {};
}

std::vector<PresetDifference> deviceDifferences(const std::vector<PresetDifference>& differences) {
    std::vector<PresetDifference> kept;
    std::copy_if(differences.begin(), differences.end(), std::back_inserter(kept), touchesDevice);
    return kept;
}

std::vector<PresetDifference> recallOrder(const std::vector<PresetDifference>& differences) {
    using Kind = PresetDifference::Kind;
    std::vector<PresetDifference> order = deviceDifferences(differences);
    // The sort is stable, so within one rank the comparePreset order survives: gains by selector,
    // routes by crosspoint index.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        const auto rank = [](const PresetDifference& d) {
            // A higher entry is a lower gain. A gain not known now (no entry)
            // counts as going down: it may be loud.
            if (d.kind == Kind::GainChanged)
                return d.to > d.from ? 0 : 2 * (ChannelsPerSide + 1);
            // Routes rank 2 * output, plus 1 for a removal. For output 3, an added route ranks 6
            // and a removed one ranks 7, so an output gains its new feed before losing the old.
            return 2 * crosspointOutput(d.index) + (d.kind == Kind::RouteAdded ? 0 : 1);
        };
        return rank(a) < rank(b);
    });
    return order;
}

std::string commandOf(const PresetDifference& d) {
    // Anything that isn't a gain is sent as a crosspoint, 1 when added and 0 when removed.
    // recallCommands passes only route and gain differences here.
    if (d.kind == PresetDifference::Kind::GainChanged)
        return GainCommand(d.index, gainEntryText(d.to));
    return CrosspointCommand(d.index, d.kind == PresetDifference::Kind::RouteAdded ? 1 : 0);
}

std::vector<std::string> recallCommands(const std::vector<PresetDifference>& differences) {
    std::vector<std::string> commands;
    // recallOrder both filters to device differences and orders them, so names and the address
    // never become commands.
    for (const PresetDifference& d : recallOrder(differences))
        commands.push_back(commandOf(d));
    return commands;
}

} // namespace veskar
