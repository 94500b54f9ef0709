// A device that goes away between cues and comes back: the operator's first
// Connect afterwards reaches it.
#include "support/device_checks.h"
#include "support/panel_fixture.h"
#include "support/temporary_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::LossMessage;
using test::PanelFixture;

namespace {

// The short waits, with a connect wait that leaves room for a device that
// returns a moment after the press.
LinkTimings restartTimings() {
    LinkTimings timings = test::ShortTimings;
    timings.connectWaitMs = 800;
    return timings;
}

enum class Away {
    ClosesIdleThenRestarts, // its own close of the idle link; a restart later
    RestartsWhileIdle,      // the restart closes the idle link
    PressedWhileAway,       // Connect pressed before the device listens again
};

} // namespace

Q_DECLARE_METATYPE(Away)

class TestDeviceRestart : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() { test::TemporarySettings::clear(); }

    // The loss is told as the device closes the link, with nothing owed
    // and no press; one press then opens a new link, says "ackon" and
    // "status" on it and shows what the device holds after its restart.
    void firstConnectReachesTheDevice_data() {
        QTest::addColumn<Away>("away");
        QTest::addColumn<int>("downMs");
        QTest::newRow("closes the idle link, then restarts") << Away::ClosesIdleThenRestarts << 200;
        QTest::newRow("restarts while idle, reconnect off") << Away::RestartsWhileIdle << 200;
        QTest::newRow("restarts, Connect pressed while it is away")
            << Away::PressedWhileAway << 400;
    }
    void firstConnectReachesTheDevice() {
        QFETCH(Away, away);
        QFETCH(int, downMs);
        PanelFixture f({}, restartTimings());
        test::seed(f);
        QVERIFY(f.connectAndLoad());
        QCOMPARE(test::gridAgainstDevice(f), QString());
        QVERIFY(f.prompts.messages.isEmpty());
        QSignalSpy restarted(&f.device, &sim::DeviceSimulator::restarted);
        // It starts with another routing than it had: the grid must be read anew.
        connect(&f.device, &sim::DeviceSimulator::restarted, &f.device, [&f] {
            f.device.state().crosspoints[11] = true;
            f.device.state().gains[5] = 7;
        });

        if (away == Away::ClosesIdleThenRestarts)
            f.device.closeConnections();
        else
            f.device.restart(downMs);
        // Idle, nothing owed: only the close itself can tell the panel.
        QTRY_COMPARE_WITH_TIMEOUT(f.prompts.messages, QStringList{LossMessage}, 1000);
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not Connected"));
        QVERIFY(!f.window->controller().link().isConnected());
        if (away == Away::ClosesIdleThenRestarts)
            f.device.restart(downMs);
        if (away == Away::PressedWhileAway)
            QVERIFY2(f.device.restarting(), "the device came back before the press");
        else
            QTRY_COMPARE(restarted.size(), 1);

        f.device.clearReceived();
        f.prompts.messages.clear();
        f.window->page().cmdConnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.device.received(),
                                  (QStringList{QStringLiteral("ackon"), QStringLiteral("status")}),
                                  f.timings.connectWaitMs + 2000);
        QCOMPARE(restarted.size(), 1);
        QTRY_COMPARE(test::gridAgainstDevice(f), QString());
        QVERIFY(f.window->page().crosspointValue(11) == 1);
        QCOMPARE(f.device.openConnections(), 1);
        QCOMPARE(f.window->controller().link().state(), LinkState::Up);
        // Past the silence that would end a link whose "ackon" went nowhere.
        f.expectQuiet(f.timings.answerSilenceMs + 300);
        QVERIFY2(test::healthy(f), qPrintable(f.prompts.messages.join(u'|')));
        QCOMPARE(f.device.received(),
                 (QStringList{QStringLiteral("ackon"), QStringLiteral("status")}));
        QCOMPARE(f.device.openConnections(), 1);
    }
};

QTEST_MAIN(TestDeviceRestart)
#include "tst_device_restart.moc"
