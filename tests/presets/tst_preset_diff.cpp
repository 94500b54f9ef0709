#include "presets/preset_diff.h"

#include <QTest>

using namespace veskar;
using Kind = PresetDifference::Kind;

namespace {

PresetSetting plain() {
    PresetSetting s;
    s.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < NameCount; ++n)
        s.names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    s.gains.fill(NeutralGainEntry);
    return s;
}

} // namespace

using Change = std::function<void(PresetSetting&)>;
Q_DECLARE_METATYPE(Change)

class TestPresetDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row changes the preset from the state now; the differences follow.
    void differences_data() {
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
        QTest::newRow("no entry against 0 is no change")
            << Change([](PresetSetting& p) { p.gains[25] = -1; }) << QStringList{};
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
        QCOMPARE(recallCommands(removes).front(), std::string("D 1>D 1Off\r\n"));
    }

    // Output by output, what the preset adds before what it removes; gains last.
    void commandOrder() {
        PresetSetting now = plain();
        now.crosspoints[crosspointIndex(1, 2)] = 1; // D1 to D2: removed
        now.crosspoints[crosspointIndex(5, 1)] = 1; // D5 to D1: removed
        PresetSetting preset = plain();
        preset.crosspoints[crosspointIndex(9, 1)] = 1; // D9 to D1: added
        preset.crosspoints[crosspointIndex(3, 2)] = 1; // D3 to D2: added
        preset.gains[0] = 0;
        const std::vector<std::string> expected{"D 9>D 1On\r\n", "D 5>D 1Off\r\n", "D 3>D 2On\r\n",
                                                "D 1>D 2Off\r\n", "I D 1=+12\r\n"};
        QCOMPARE(recallCommands(comparePreset(preset, now)), expected);
    }
};

QTEST_APPLESS_MAIN(TestPresetDiff)
#include "tst_preset_diff.moc"
