#include "link/report_apply.h"
#include "presets/preset_diff.h"
#include "presets/report_setting.h"
#include "presets/save_preset.h"
#include "protocol/control_id.h"
#include "protocol/follow_changes.h"
#include "protocol/report_setting.h"
#include "support/scripted_panel.h"

#include <QTest>

using namespace veskar;
using namespace veskar::test;

Q_DECLARE_METATYPE(MatrixSetting)

namespace {

// Where every reader starts: no gain known, every route on, so a reader that
// forgets to turn a route off or takes a gain the report does not hold shows.
MatrixSetting before() {
    MatrixSetting setting;
    setting.crosspoints.fill(1);
    setting.gains.fill(-1);
    return setting;
}

// Nothing routed and no gain known.
MatrixSetting nothing() {
    MatrixSetting setting;
    setting.gains.fill(-1);
    return setting;
}

QByteArray reportOf(const sim::DeviceState& device) {
    return QByteArray::fromStdString(device.statusReport());
}

} // namespace

// Every place that reads a status report (the window's boxes, the confirmed
// setting that follow and undo compare with, the last known setting and
// veskar24ctl's) must end with the same setting.
class TestReportSetting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readers_data() {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<MatrixSetting>("expected");

        QTest::newRow("empty") << QByteArray("VESKAR24 status\r\nOK\r\n") << nothing();

        MatrixSetting route = nothing();
        route.crosspoints[15 * 24 + 11] = 1; // D12 to D16
        QTest::newRow("one route") << QByteArray("xd12>-------d16\r\nOK\r\n") << route;

        MatrixSetting gain = nothing();
        gain.gains[0] = 9; // reported as -3
        QTest::newRow("one gain") << QByteArray("a= -3\r\nOK\r\n") << gain;

        MatrixSetting none = nothing();
        none.gains[0] = -1;
        none.gains[1] = 11;
        QTest::newRow("a -1 gain: no entry") << QByteArray("a= -13\r\nb= -1\r\nOK\r\n") << none;

        sim::DeviceState all;
        all.crosspoints.fill(true);
        all.gains[47] = 0;
        MatrixSetting full;
        full.crosspoints.fill(1);
        full.gains[47] = 0;
        QTest::newRow("all 576 routes, every gain") << reportOf(all) << full;

        sim::DeviceState defaults;
        QTest::newRow("device after reset") << reportOf(defaults) << MatrixSetting{};
    }
    void readers() {
        QFETCH(QByteArray, report);
        QFETCH(MatrixSetting, expected);
        const std::vector<ReportEntry> entries = ParseStatusReport(report.toStdString());

        // The confirmed setting, and what follow compares with it.
        QCOMPARE(settingOfReport(entries, before()), expected);
        QVERIFY(changedOnDevice(expected, settingOfReport(entries, expected), {}).empty());

        // The last known setting and veskar24ctl: default names, no address.
        const PresetSetting asPreset = settingFromReport(entries);
        QCOMPARE(matrixOf(asPreset), expected);
        QCOMPARE(asPreset.names, defaultNames());
        QVERIFY(asPreset.host.isEmpty());

        // The window, with nothing sent.
        ScriptedChannel channel;
        ScriptedPanel panel(channel);
        panel.crosspoints.fill(1);
        panel.gains.fill(-1);
        panel.vars.SendEnabled = true;
        applyStatusReport(panel, entries);
        QCOMPARE(matrixOf(settingOnPanel(panel)), expected);
        QVERIFY(channel.received.isEmpty());
        QVERIFY(panel.vars.SendEnabled);
        QVERIFY(panel.fileMenu);
    }

    // A gain the report leaves out keeps what the reader already had; a
    // control someone else kept is left as shown.
    void unlistedGainKeepsItsValue() {
        MatrixSetting base;
        base.gains[5] = 20;
        base.crosspoints[3] = 1;
        const std::vector<ReportEntry> entries{ReportEntry::gain(0, 9)};
        MatrixSetting expected;
        expected.gains[0] = 9;
        expected.gains[5] = 20;
        QCOMPARE(settingOfReport(entries, base), expected);

        ScriptedChannel channel;
        ScriptedPanel panel(channel);
        panel.gains[5] = 20;
        panel.crosspoints[3] = 1;
        panel.crosspoints[4] = 1;
        applyStatusReport(panel, entries, [](int item) {
            return item == ControlId::crosspoint(4).item() || item == ControlId::gain(0).item();
        });
        QCOMPARE(panel.gains[0], NeutralGainEntry);
        QCOMPARE(panel.gains[5], 20);
        QCOMPARE(panel.crosspoints[3], 0);
        QCOMPARE(panel.crosspoints[4], 1);
    }

    // Text1 ends on the last route the report set.
    void sentTextShowsLastRoute() {
        ScriptedChannel channel;
        ScriptedPanel panel(channel);
        applyStatusReport(panel, {ReportEntry::crosspoint(7), ReportEntry::crosspoint(30),
                                  ReportEntry::gain(0, 9)});
        QCOMPARE(panel.text1, QStringLiteral(" 30")); // the number as the device prints it
    }
};

QTEST_APPLESS_MAIN(TestReportSetting)
#include "tst_report_setting.moc"
