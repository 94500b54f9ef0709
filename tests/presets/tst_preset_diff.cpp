/*
 * Tests how a preset is compared with the device's current setting and how the differences turn
 * into recall commands. DeviceModel replays command text through a lookup table built from the
 * command encoders, and recallFault sends a recall's steps to that model one by one: after each
 * step it checks loudness and silence against both ends, then checks that the end state matches
 * what fullLoadCommands leave and that exactly one command is sent per difference. Table rows pin
 * the description texts and the command order, and PairMaker feeds 300 seeded random pairs into
 * the safety test, which also requires recallOrder to match the commands in order.
 */
#include "presets/load_commands.h"
#include "presets/preset_diff.h"
#include "protocol/commands.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <random>

using namespace veskar;
using Kind = PresetDifference::Kind;

namespace {

// A baseline preset: loopback host, default channel names and every gain at the neutral entry.
PresetSetting plain() {
    PresetSetting s;
    s.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < NameCount; ++n)
        s.names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    s.gains.fill(NeutralGainEntry);
    return s;
}

// Casts an int index for std::array subscripts.
std::size_t at(int index) {
    return static_cast<std::size_t>(index);
}

// What one command does on the device: a crosspoint to 0 or 1, or a gain
// selector to an entry.
struct Step {
    // True for a crosspoint command, false for a gain command.
    bool crosspoint = false;
    // The crosspoint index, or the gain selector.
    int index = 0;
    // 0 or 1 for a crosspoint, or the gain entry.
    int value = 0;
    friend bool operator==(const Step&, const Step&) = default;
};

// Every crosspoint and gain command text the encoder writes, read back.
const std::map<std::string, Step>& commandSteps() {
    // Built once on first use, from every crosspoint index with both values and every gain
    // selector with every entry; any text not produced by these encoders is not found.
    static const std::map<std::string, Step> steps = [] {
        std::map<std::string, Step> table;
        for (int k = 0; k < CrosspointCount; ++k)
            for (int v : {0, 1})
                table[CrosspointCommand(k, v)] = {true, k, v};
        for (int g = 0; g < GainCount; ++g)
            for (int e = 0; e < GainEntryCount; ++e)
                table[GainCommand(g, gainEntryText(e))] = {false, g, e};
        return table;
    }();
    return steps;
}

// The device as a matrix of crosspoints and gain entries, driven by command text.
struct DeviceModel {
    std::array<int, CrosspointCount> crosspoints{};
    std::array<int, GainCount> gains{};

    // Starts from the setting as it stands, so a -1 gain stays -1 until a command overwrites it.
    explicit DeviceModel(const PresetSetting& s) : crosspoints(s.crosspoints), gains(s.gains) {}

    void apply(const Step& step) {
        if (step.crosspoint)
            crosspoints[at(step.index)] = step.value;
        else
            gains[at(step.index)] = step.value;
    }
    // All Off clears every route, All Zero sets every gain to neutral, and Status changes nothing;
    // any other text must be in the table, and unknown text returns false with the model
    // unchanged.
    bool send(const std::string& command) {
        if (command == AllOffCommand)
            crosspoints.fill(0);
        else if (command == AllZeroCommand)
            gains.fill(NeutralGainEntry);
        else if (command != StatusCommand) {
            const auto found = commandSteps().find(command);
            if (found == commandSteps().end())
                return false;
            apply(found->second);
        }
        return true;
    }
    // Input gain plus output gain, in dB; entry 0 is +12, entry 24 is -12.
    int level(int k) const {
        // With neutral at entry 12, each entry step is 1 dB: for example, input entry 0 (+12) into
        // output entry 24 (-12) gives 24 - 0 - 24 = 0 dB.
        return 2 * NeutralGainEntry - gains[at(gainSelector(Side::Input, crosspointInput(k)))] -
               gains[at(gainSelector(Side::Output, crosspointOutput(k)))];
    }
    // An output is live when any input is routed to it.
    bool live(int output) const {
        for (int input = 1; input <= ChannelsPerSide; ++input)
            if (crosspoints[at(crosspointIndex(input, output))] == 1)
                return true;
        return false;
    }
    friend bool operator==(const DeviceModel&, const DeviceModel&) = default;
};

// The first way in which sending `steps` one by one to a device at `start`
// hurts the sound or misses where a full load of `preset` would leave it;
// empty when none does.
QString recallFault(const PresetSetting& start, const PresetSetting& preset,
                    const std::vector<Step>& steps) {
    // `end` is where a full load of the preset leaves the device; a full-load command missing from
    // the table is reported at once.
    DeviceModel end(start);
    for (const std::string& command : fullLoadCommands(preset))
        if (!end.send(command))
            return QStringLiteral("the full load sends %1").arg(command.c_str());
    // `before` stays at the start while `device` advances step by step.
    const DeviceModel before(start);
    DeviceModel device(start);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const QString where = QStringLiteral("step %1 of %2: ").arg(i + 1).arg(steps.size());
        // Switching a route on requires both of its gains to be at an entry no lower than their
        // end entries; a lower entry is louder.
        if (step.crosspoint && step.value == 1) {
            const int k = step.index;
            for (const int g : {gainSelector(Side::Input, crosspointInput(k)),
                                gainSelector(Side::Output, crosspointOutput(k))})
                if (device.gains[at(g)] < end.gains[at(g)])
                    return where + QStringLiteral("crosspoint %1 goes on while gain %2 is at "
                                                  "entry %3, louder than its end entry %4")
                                       .arg(k)
                                       .arg(g)
                                       .arg(device.gains[at(g)])
                                       .arg(end.gains[at(g)]);
        }
        device.apply(step);
        // After each step, every route that is on must be on at one end at least, and no louder
        // than it is at the end or ends where it is on; where it is on at both, the louder of the
        // two is the limit.
        for (int k = 0; k < CrosspointCount; ++k) {
            if (device.crosspoints[at(k)] != 1)
                continue;
            const bool wasOn = before.crosspoints[at(k)] == 1;
            const bool endsOn = end.crosspoints[at(k)] == 1;
            if (!wasOn && !endsOn)
                return where + QStringLiteral("crosspoint %1 is on at neither end").arg(k);
            const int loudest = !wasOn    ? end.level(k)
                                : !endsOn ? before.level(k)
                                          : std::max(before.level(k), end.level(k));
            if (device.level(k) > loudest)
                return where + QStringLiteral("crosspoint %1 sounds at %2 dB, above %3 dB")
                                   .arg(k)
                                   .arg(device.level(k))
                                   .arg(loudest);
        }
        // An output that is live at both ends must never fall silent in between.
        for (int output = 1; output <= ChannelsPerSide; ++output)
            if (before.live(output) && end.live(output) && !device.live(output))
                return where + QStringLiteral("output %1 is silent").arg(output);
    }
    // The steps must land exactly where the full load does, which includes turning every -1 gain
    // into the entry the full load gives it.
    if (!(device == end))
        return QStringLiteral("the device does not end where a full load leaves it");
    // The number of steps must equal the number of crosspoints and gains that differ, so a missing
    // step or a redundant one both fail.
    std::size_t differing = 0;
    for (int k = 0; k < CrosspointCount; ++k)
        differing += before.crosspoints[at(k)] != end.crosspoints[at(k)];
    for (int g = 0; g < GainCount; ++g)
        differing += before.gains[at(g)] != end.gains[at(g)];
    if (steps.size() != differing)
        return QStringLiteral("%1 commands for %2 differences").arg(steps.size()).arg(differing);
    return {};
}

// Pairs that make the faults likely: gains often at the extremes, routes from
// a few shared inputs, outputs kept as they are or emptied, some gain lines
// with no entry.
class PairMaker {
public:
    explicit PairMaker(unsigned seed) : m_random(seed) {}

    // For each output, `start` gets random routes, and the preset either copies that row (one in
    // four) or draws its own. Each preset gain either keeps the start value (one in four), or else
    // becomes -1 (one in eight of the rest), or else a fresh random gain.
    std::pair<PresetSetting, PresetSetting> next() {
        PresetSetting start = plain();
        PresetSetting preset = plain();
        for (int output = 1; output <= ChannelsPerSide; ++output) {
            routes(start, output);
            if (pick(4) == 0)
                copyRow(start, preset, output);
            else
                routes(preset, output);
        }
        for (int g = 0; g < GainCount; ++g) {
            start.gains[at(g)] = gain();
            preset.gains[at(g)] = pick(4) == 0 ? start.gains[at(g)] : pick(8) == 0 ? -1 : gain();
        }
        return {start, preset};
    }

private:
    // A draw from 0 to n - 1.
    int pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    // Three in ten give entry 0, three in ten the last entry, one in ten the neutral entry, and
    // three in ten any entry.
    int gain() {
        const int r = pick(10);
        return r < 3    ? 0
               : r < 6  ? GainEntryCount - 1
               : r == 6 ? NeutralGainEntry
                        : pick(GainEntryCount);
    }
    // One output in three stays empty; otherwise one to three draws route inputs, mostly from
    // inputs 1 to 4, so shared inputs are common and repeated draws give fewer routes.
    void routes(PresetSetting& s, int output) {
        if (pick(3) == 0)
            return;
        for (int n = 1 + pick(3); n > 0; --n) {
            const int input = pick(5) == 0 ? 1 + pick(ChannelsPerSide) : 1 + pick(4);
            s.crosspoints[at(crosspointIndex(input, output))] = 1;
        }
    }
    // Copies one output's routes, the input column for that output, from one setting to another.
    static void copyRow(const PresetSetting& from, PresetSetting& to, int output) {
        for (int input = 1; input <= ChannelsPerSide; ++input)
            to.crosspoints[at(crosspointIndex(input, output))] =
                from.crosspoints[at(crosspointIndex(input, output))];
    }

    std::mt19937 m_random;
};

} // namespace

// Registered so QFETCH can carry whole settings and change functions as test data.
Q_DECLARE_METATYPE(veskar::PresetSetting)

using Change = std::function<void(PresetSetting&)>;
Q_DECLARE_METATYPE(Change)

class TestPresetDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row changes the preset from the state now; the differences follow.
    void differences_data() {
        // The current setting has crosspoint 0 on and gain 26 at entry 7; each row's change is
        // applied to a copy of it.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("described");
        QTest::newRow("no difference") << Change([](PresetSetting&) {}) << QStringList{};
        QTest::newRow("one route added")
            << Change([](PresetSetting& p) { p.crosspoints[443] = 1; })
            << QStringList{"Adds route Dante 12 (D12) \u2192 Analogue 3 (A3)"};
        QTest::newRow("one route removed, now on")
            << Change([](PresetSetting& p) { p.crosspoints[0] = 0; })
            << QStringList{"Removes route Dante 1 (D1) \u2192 Dante 1 (D1)"};
        QTest::newRow("a gain changed") << Change([](PresetSetting& p) { p.gains[25] = 7; })
                                        << QStringList{"Gain of output Dante 2 (D2): 0 \u2192 +5"};
        // Gain 25 is neutral now, and a line with no entry compares as neutral, so nothing
        // differs.
        QTest::newRow("no entry against 0 is no change")
            << Change([](PresetSetting& p) { p.gains[25] = -1; }) << QStringList{};
        // Gain 26 is at +5 now, so no entry means a change down to 0.
        QTest::newRow("no entry wants 0, as a full load leaves it")
            << Change([](PresetSetting& p) { p.gains[26] = -1; })
            << QStringList{"Gain of output Dante 3 (D3): +5 \u2192 0"};
        QTest::newRow("a name changed")
            << Change([](PresetSetting& p) { p.names[1] = QStringLiteral("Kick"); })
            << QStringList{"Name of input 2: \u201cDante 2\u201d \u2192 \u201cKick\u201d"};
        QTest::newRow("the address")
            << Change([](PresetSetting& p) { p.host = QStringLiteral("127.0.0.2"); })
            << QStringList{"Device address: 127.0.0.1 \u2192 127.0.0.2"};
    }
    // The preset comes first and the current setting second; descriptions use the current setting
    // for names.
    void differences() {
        QFETCH(Change, change);
        QFETCH(QStringList, described);
        PresetSetting now = plain();
        now.crosspoints[0] = 1;
        now.gains[26] = 7;
        PresetSetting preset = now;
        change(preset);
        QStringList got;
        for (const PresetDifference& d : comparePreset(preset, now))
            got << describe(d, now);
        QCOMPARE(got, described);
    }

    // 576 is not checked by name: every crosspoint must differ, in both directions.
    void everyRouteOnAgainstEveryRouteOff() {
        PresetSetting on = plain();
        on.crosspoints.fill(1);
        const PresetSetting off = plain();
        const auto adds = comparePreset(on, off);
        QCOMPARE(adds.size(), std::size_t(CrosspointCount));
        QVERIFY(std::all_of(adds.begin(), adds.end(),
                            [](const auto& d) { return d.kind == Kind::RouteAdded; }));
        const auto removes = comparePreset(off, on);
        QCOMPARE(removes.size(), std::size_t(CrosspointCount));
        // Removals start at crosspoint 0, which is D1 to D1.
        QCOMPARE(recallCommands(removes).front(), std::string("D 1>D 1Off\r\n"));
    }

    // Gains that go down first; then output by output, what the preset adds
    // before what it removes; gains that go up last.
    void commandOrder_data() {
        QTest::addColumn<PresetSetting>("now");
        QTest::addColumn<PresetSetting>("preset");
        QTest::addColumn<QStringList>("commands");
        PresetSetting now = plain();
        now.crosspoints[crosspointIndex(1, 2)] = 1; // D1 to D2: removed
        now.crosspoints[crosspointIndex(5, 1)] = 1; // D5 to D1: removed
        PresetSetting preset = plain();
        preset.crosspoints[crosspointIndex(9, 1)] = 1; // D9 to D1: added
        preset.crosspoints[crosspointIndex(3, 2)] = 1; // D3 to D2: added
        preset.gains[0] = 0;
        // Only gain 0 changes, from neutral to +12, so it goes up and is sent last; output D1
        // comes before output D2, each with its addition before its removal.
        QTest::newRow("routes by output, a gain up last")
            << now << preset
            << QStringList{"D 9>D 1On", "D 5>D 1Off", "D 3>D 2On", "D 1>D 2Off", "I D 1=+12"};

        now = plain();
        now.gains[gainSelector(Side::Input, 1)] = 0;   // D1 at +12
        now.gains[gainSelector(Side::Output, 2)] = 15; // D2 at -3
        preset = plain();
        preset.crosspoints[crosspointIndex(1, 2)] = 1;
        preset.gains[gainSelector(Side::Input, 1)] = 24; // -12
        preset.gains[gainSelector(Side::Output, 2)] = 9; // +3
        // Input D1 goes from +12 down to -12 before the route switches on; output D2 goes from -3
        // up to +3 afterwards.
        QTest::newRow("a gain down before the route goes on")
            << now << preset << QStringList{"I D 1=-12", "D 1>D 2On", "O D 2=+3"};

        now = plain();
        now.gains[gainSelector(Side::Input, 13)] = 1; // D13 at +11
        now.gains[gainSelector(Side::Input, 14)] = 24;
        preset = now;
        preset.gains[gainSelector(Side::Input, 13)] = -1;
        preset.gains[gainSelector(Side::Input, 14)] = -1;
        // No entry means neutral: D13 comes down from +11 and D14 comes up from -12, the fall sent
        // first.
        QTest::newRow("no entry goes to 0") << now << preset << QStringList{"I D 13=0", "I D 14=0"};
    }
    void commandOrder() {
        QFETCH(PresetSetting, now);
        QFETCH(PresetSetting, preset);
        QFETCH(QStringList, commands);
        QStringList sent;
        for (const std::string& command : recallCommands(comparePreset(preset, now))) {
            // Every command must end in CRLF, which is stripped before comparing.
            QVERIFY(command.ends_with("\r\n"));
            sent << QString::fromStdString(command).chopped(2);
        }
        QCOMPARE(sent, commands);
    }

    // Sent one by one, a recall's commands never switch a route on louder than
    // it ends, never make a route louder than it is at either end, never
    // silence an output live at both ends, and end where a full load would.
    void recallIsSafeOnTheWay_data() {
        QTest::addColumn<PresetSetting>("now");
        QTest::addColumn<PresetSetting>("preset");

        PresetSetting now = plain();
        now.gains[gainSelector(Side::Input, 1)] = 0; // D1 at +12
        PresetSetting preset = plain();
        preset.crosspoints[crosspointIndex(1, 2)] = 1;
        preset.gains[gainSelector(Side::Input, 1)] = 24; // -12
        // D2 to D24 routed to output 24 add many more switch-on steps to check.
        for (int input = 2; input <= ChannelsPerSide; ++input)
            preset.crosspoints[at(crosspointIndex(input, 24))] = 1; // more routes on the way
        QTest::newRow("D1 at +12 routed to D2 at -12") << now << preset;

        now = plain();
        now.crosspoints[crosspointIndex(13, 1)] = 1;
        now.gains[gainSelector(Side::Input, 13)] = 1; // D13 at +11, to D1
        now.gains[gainSelector(Side::Output, 2)] = 24;
        preset = plain();
        preset.crosspoints[crosspointIndex(13, 1)] = 1;
        preset.crosspoints[crosspointIndex(13, 2)] = 1;
        preset.gains[gainSelector(Side::Input, 13)] = -1;
        preset.gains[gainSelector(Side::Output, 2)] = -1;
        // Input 13 falls from +11 to 0 while output 2 rises from -12 to 0, and route 13 to 2 is
        // added between them.
        QTest::newRow("no entry: one down, one up") << now << preset;

        // A fixed seed keeps the 300 random rows the same on every run.
        PairMaker pairs(20240611);
        for (int n = 1; n <= 300; ++n) {
            const auto [start, target] = pairs.next();
            QTest::addRow("random pair %d", n) << start << target;
        }
    }
    void recallIsSafeOnTheWay() {
        QFETCH(PresetSetting, now);
        QFETCH(PresetSetting, preset);
        const auto differences = comparePreset(preset, now);

        std::vector<Step> sent;
        // Each recall command must be a plain crosspoint or gain command; All Off, All Zero or
        // Status would not be found here and fail.
        for (const std::string& command : recallCommands(differences)) {
            const auto found = commandSteps().find(command);
            QVERIFY2(found != commandSteps().end(), command.c_str());
            sent.push_back(found->second);
        }
        // The window walks recallOrder() and sets each control to the same effect.
        std::vector<Step> walked;
        // recallOrder must give the same steps in the same order as recallCommands.
        for (const PresetDifference& d : recallOrder(differences))
            walked.push_back(d.kind == Kind::GainChanged
                                 ? Step{false, d.index, d.to}
                                 : Step{true, d.index, d.kind == Kind::RouteAdded ? 1 : 0});
        QVERIFY(walked == sent);

        // Replays the steps on the model from `now`; an empty fault means every check held.
        const QString fault = recallFault(now, preset, sent);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_APPLESS_MAIN(TestPresetDiff)
#include "tst_preset_diff.moc"
