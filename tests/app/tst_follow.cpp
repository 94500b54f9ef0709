// Follow Device against the simulator: a change made through another
// connection shows on the panel, nothing extra goes out with the option
// off, and a poll never lands inside a load.
#include "app/command_line.h"
#include "presets/preset_file.h"
#include "presets/undo_history.h"
#include "protocol/commands.h"
#include "support/other_controller.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::PanelFixture;
using test::sendElsewhere;

namespace {

bool logHas(VESKAR24form& window, const QString& text) {
    for (const QString& line : window.eventLog().lines())
        if (line.contains(text))
            return true;
    return false;
}

} // namespace

class TestFollow : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() { QSettings().clear(); }

    // --follow and --reconnect: on for one run, an interval in range or a refusal.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("none") << QStringList{} << true << false << 0 << false;
        QTest::newRow("follow") << QStringList{"--follow"} << true << true << 0 << false;
        QTest::newRow("follow 5") << QStringList{"--follow=5"} << true << true << 5 << false;
        QTest::newRow("follow 60") << QStringList{"--follow=60"} << true << true << 60 << false;
        QTest::newRow("both") << QStringList{"--reconnect", "--follow=1"} << true << true << 1
                              << true;
        QTest::newRow("reconnect") << QStringList{"--reconnect"} << true << false << 0 << true;
        QTest::newRow("follow 0") << QStringList{"--follow=0"} << false << false << 0 << false;
        QTest::newRow("follow 61") << QStringList{"--follow=61"} << false << false << 0 << false;
        QTest::newRow("follow empty") << QStringList{"--follow="} << false << false << 0 << false;
        QTest::newRow("follow word") << QStringList{"--follow=two"} << false << false << 0 << false;
        QTest::newRow("followed") << QStringList{"--followed"} << false << false << 0 << false;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ok);
        QFETCH(bool, follow);
        QFETCH(int, seconds);
        QFETCH(bool, reconnect);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.outcome == CommandLine::Outcome::Run, ok);
        if (!ok)
            return;
        QCOMPARE(line.follow, follow);
        QCOMPARE(line.followSeconds, seconds);
        QCOMPARE(line.reconnect, reconnect);
    }
    void usageListsTheOptions() {
        QVERIFY(commandLineUsage().contains(QStringLiteral("--follow[=SECONDS]")));
        QVERIFY(commandLineUsage().contains(QStringLiteral("--reconnect")));
    }

    // A route and a gain changed by someone else appear within the interval
    // and a little, drawn as changed on the device for a few seconds and
    // logged in the words of an undo step; the operator's own change is not.
    // A followed device that answers "status" without its report is told
    // once, not in a new box every poll.
    void aDeviceWithoutReportsIsToldOnce() {
        PanelFixture f;
        f.window->controller().link().setFollow(true, 1);
        QVERIFY(f.connectAndLoad());
        sim::Faults faults;
        faults.reportText = "VESKAR24 status\r\nOK\r\n";
        f.device.setFaults(faults);
        const auto polls = [&f] { return f.sentLines().count(QStringLiteral("status")); };
        const qsizetype before = polls();
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= before + 3, 6000);
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(f.prompts.messages.front().startsWith(
            QStringLiteral("The device answered \"status\" without its status report.")));
    }

    void showsAChangeMadeElsewhere() {
        PanelFixture f;
        f.window->setFollowDevice(true);
        QVERIFY(f.connectAndLoad());
        QVERIFY(!f.window->page().ReadLabel->isHidden());
        const int k = crosspointIndex(12, 3);
        const int g = 1;
        QCOMPARE(f.window->page().crosspointValue(k), 0);
        // The operator's own change first: confirmed, never "changed on the device".
        const int own = crosspointIndex(1, 1);
        test::cell(f.window->page(), own)->click();
        QTRY_VERIFY(!f.window->controller().link().pending().isPending(own));

        QVERIFY(sendElsewhere(f.device.port(), CrosspointCommand(k, 1)));
        QVERIFY(sendElsewhere(f.device.port(), GainCommand(g, "-6")));
        QTRY_VERIFY_WITH_TIMEOUT(f.window->page().crosspointValue(k) == 1, 3000);
        QCOMPARE(f.window->page().gainEntry(g), f.device.state().gains[g]);
        QVERIFY(f.window->page().isShownChangedOnDevice(k));
        QVERIFY(f.window->page().isShownChangedOnDevice(PendingChanges::gainItem(g)));
        QCOMPARE(test::cell(f.window->page(), k)->accessibleDescription(),
                 QStringLiteral("changed on the device"));
        QVERIFY(!f.window->page().isShownChangedOnDevice(own));
        QVERIFY(!f.window->page().isShownPending(k));
        QVERIFY(logHas(*f.window, QStringLiteral("device: ") + changeCaption(k, 1)));
        QVERIFY(logHas(*f.window,
                       QStringLiteral("device: ") +
                           changeCaption(PendingChanges::gainItem(g), f.device.state().gains[g])));
        QVERIFY(f.window->page().ReadLabel->text().startsWith(QStringLiteral("read ")));
        // Not the operator's step: nothing to undo but their own click.
        QCOMPARE(f.window->UndoAction->text(), QStringLiteral("&Undo ") + changeCaption(own, 1));
        // The look goes after its three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->page().isShownChangedOnDevice(k), 4500);
        QCOMPARE(test::cell(f.window->page(), k)->accessibleDescription(), QString());
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // With Follow off the device hears only the operator's commands; with it
    // on, only "status" besides them.
    void sendsOnlyStatus_data() {
        QTest::addColumn<bool>("follow");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void sendsOnlyStatus() {
        QFETCH(bool, follow);
        CommandLine line;
        line.follow = follow;
        line.followSeconds = 1;
        PanelFixture f;
        f.window->applyRunOptions(line);
        QVERIFY(f.connectAndLoad());
        f.device.clearReceived();
        test::cell(f.window->page(), 5)->click();
        QTest::qWait(2600);
        QStringList expected{QString::fromStdString(CrosspointCommand(5, 1)).trimmed()};
        const QStringList received = f.device.received();
        if (follow) {
            QVERIFY(received.size() >= 3);
            for (const QString& sent : received.mid(1))
                QCOMPARE(sent, QStringLiteral("status"));
        } else {
            QCOMPARE(received, expected);
            QVERIFY(f.window->page().ReadLabel->isHidden());
        }
        QCOMPARE(received.first(), expected.first());
        QVERIFY(f.prompts.messages.isEmpty());
        // --follow leaves the saved setting as it was.
        QVERIFY(!QSettings().value(QStringLiteral("Device/Follow"), false).toBool());
    }

    // The device answers slowly enough for the load to outlast several
    // intervals: still not one "status" of the follow's inside it.
    void neverInsideALoad() {
        sim::Faults slow;
        slow.acknowledgeDelayMs = 4;
        PanelFixture f(slow);
        QSettings().setValue(QStringLiteral("Follow/IntervalSeconds"), 1);
        f.reopenWindow();
        f.aimAtSimulator();
        f.window->setFollowDevice(true);
        QCOMPARE(f.window->controller().link().followIntervalMs(), f.timings.followSecondMs);
        QVERIFY(f.connectAndLoad());
        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.1");
        // Every route and every gain: the longest load there is.
        preset.gains.fill(10);
        preset.crosspoints.fill(1);
        const QString path = m_dir.filePath(QStringLiteral("load.vsk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodePreset(preset));
        file.close();
        f.device.clearReceived();
        f.prompts.answers = {path};
        QCoro::waitFor(f.window->loadPresetWithoutAddress());
        QTRY_VERIFY_WITH_TIMEOUT(f.device.received().count(QStringLiteral("status")) >= 2, 5000);
        const QStringList received = f.device.received();
        const qsizetype start = received.indexOf(QStringLiteral("All Off"));
        QVERIFY(start >= 0);
        qsizetype last = received.size() - 1;
        while (received[last] == QStringLiteral("status"))
            --last;
        QVERIFY(last > start + 600); // the whole load
        for (qsizetype i = 0; i < received.size(); ++i)
            if (i < start || i > last)
                QCOMPARE(received[i], QStringLiteral("status"));
            else
                QVERIFY2(received[i] != QStringLiteral("status"), qPrintable(QString::number(i)));
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(!f.window->page().isShownChangedOnDevice(crosspointIndex(2, 2)));
        QVERIFY(!f.window->controller().link().pending().anyPending());
        for (int k = 0; k < CrosspointCount; ++k)
            QVERIFY(f.device.state().crosspoints[static_cast<std::size_t>(k)]);
    }
};

QTEST_MAIN(TestFollow)
#include "tst_follow.moc"
