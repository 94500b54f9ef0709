/*
 * Qt Test cases that press the panel window's Connect button against a simulated device held by a
 * PanelFixture, then check what the device received, what the page shows and which prompts
 * appeared. Each slot builds its own fixture, and each data-driven slot pairs a _data function
 * that fills QTest columns with a body that fetches them. A connect is judged by timing the
 * connect wait, sampling the status caption while it runs, and comparing the device's received
 * lines ("ackon" then "status") and the loaded grid and gains with the device state.
 */
#include "support/device_checks.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace veskar;
using test::gridAgainstDevice;
using test::healthy;
using test::PanelFixture;
using test::seed;

class TestConnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectsHandshakesAndShowsTheDevice() {
        PanelFixture f;
        // The device's own state is seeded before the press so that the status report has to carry
        // it to the page.
        f.device.state().crosspoints[443] = true;
        f.device.state().crosspoints[7] = true;
        f.device.state().gains[0] = 9;   // "+3"
        f.device.state().gains[47] = 24; // "-12"
        f.window->page().setSentText(QStringLiteral("before"));
        f.window->page().setCrosspointValue(100, 1); // shown, not on the device
        // The fixture has already shown one prompt before any press; clearing it lets the last
        // check prove the connect itself raised none.
        QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Please Connect")});
        f.prompts.messages.clear();

        QStringList captions;
        QTimer probe;
        // Samples Label3 every 50 ms and records each change, so a caption shown only during the
        // wait is caught even though the final read sees only the last one.
        connect(&probe, &QTimer::timeout, this, [&] {
            if (captions.isEmpty() || captions.last() != f.window->page().Label3->text())
                captions << f.window->page().Label3->text();
        });
        probe.start(50);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.pressConnectAndWait());
        const qint64 took = clock.elapsed();
        probe.stop();
        captions << f.window->page().Label3->text();

        // The press must take at least the configured connect wait; the elapsed milliseconds are
        // printed on failure.
        QVERIFY2(took >= f.timings.connectWaitMs, qPrintable(QString::number(took)));
        QCOMPARE(captions.first(), QStringLiteral("Connecting"));
        QCOMPARE(captions.last(), QStringLiteral("Connected"));
        QVERIFY(f.waitForLines(2));
        QCOMPARE(f.sentLines().mid(0, 2), (QStringList{"ackon", "status"}));
        // Text sent before the connect stays and "status\r\n" is appended to it, so the box reads
        // "beforestatus\r\n" right after the handshake.
        QCOMPARE(f.window->page().sentText(), QStringLiteral("beforestatus\r\n"));
        QVERIFY(test::cell(f.window->page(), 0)->isEnabled() &&
                f.window->page().controls().gain(0)->isEnabled());

        // QTRY_VERIFY polls until Open is enabled, which is the sign that the report has been
        // applied before the grid and gain checks run.
        QTRY_VERIFY(f.window->Open->isEnabled());
        QCOMPARE(f.window->page().crosspointValue(443), 1);
        QCOMPARE(f.window->page().crosspointValue(7), 1);
        QCOMPARE(f.window->page().crosspointValue(100), 0);
        QCOMPARE(f.window->page().controls().gain(0)->currentText(), QStringLiteral("+3"));
        QCOMPARE(f.window->page().controls().gain(47)->currentText(), QStringLiteral("-12"));
        QCOMPARE(f.window->page().sentText(), QStringLiteral(" 443"));
        QVERIFY(f.window->page().variables().SendEnabled);
        QVERIFY(f.window->page().variables().ReplyBuffer.empty());
        QVERIFY(f.window->page().receivedText().endsWith(QStringLiteral("OK\r\n")));
        // Once the report is in, no answer timer may still be running on the link.
        QVERIFY(!f.window->controller().link().Timer1().isActive());
        QCOMPARE(f.sentLines().size(), 2); // the report sent nothing back
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // A second press while a sequence runs is ignored: the first one finishes
    // as if it had been alone, and no healthy device is declared lost.
    void secondPressDuringTheSequenceIsIgnored_data() {
        QTest::addColumn<int>("afterMs"); // of a one-second wait
        QTest::newRow("early in the wait") << 150;
        QTest::newRow("late in the wait") << 750;
    }
    // A second click on Connect fires afterMs into a 1000 ms wait; the sequence must still end
    // under 1500 ms, and only one "ackon"/"status" pair may reach the device.
    void secondPressDuringTheSequenceIsIgnored() {
        QFETCH(int, afterMs);
        LinkTimings timings = test::ShortTimings;
        timings.connectWaitMs = 1000;
        PanelFixture f({}, timings);
        QTimer::singleShot(afterMs, f.window.get(), [&] { f.window->page().cmdConnect->click(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(f.pressConnectAndWait());
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(f.waitForLines(2));
        // Waiting past answerSilenceMs plus a margin shows that the ignored press left nothing
        // that would later be declared a loss.
        f.expectQuiet(timings.answerSilenceMs + 300); // no loss
        QCOMPARE(f.sentLines(), (QStringList{"ackon", "status"}));
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Connected"));
        QVERIFY(f.window->Open->isEnabled());
    }

    // Connecting again on a live link must repeat the handshake and leave exactly one open
    // connection on the device.
    void reconnectWhileConnectedWorks() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        f.device.clearReceived();
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.waitForLines(2));
        QCOMPARE(f.sentLines(), (QStringList{"ackon", "status"}));
        QCOMPARE(f.device.openConnections(), 1);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // Connect pressed again, a while later, whatever the old link left: a
    // report still owed, half a report read, a bare "OK" held for a report,
    // or the doubled answers of a full load. Nothing of it reaches the new
    // link: no loss, and the new report is on the grid. The old link's late
    // bytes come inside the new connect wait of a second.
    void secondConnectStartsClean_data() {
        QTest::addColumn<sim::Faults>("faults");
        QTest::addColumn<QString>("before");
        sim::Faults late;
        // 1250 ms is longer than the 1000 ms connect wait set below, so these late bytes of the
        // old link arrive during the second connect's wait.
        late.reportDelayMs = 1250;
        sim::Faults halves;
        halves.reportPieces = 2;
        halves.reportPieceGapMs = 1250;
        sim::Faults apartThenLate;
        apartThenLate.answerTwiceApart = true;
        apartThenLate.reportDelayMs = 1250;
        sim::Faults twiceAndLate;
        twiceAndLate.answerTwice = true;
        twiceAndLate.acknowledgeDelayMs = 100;
        QTest::newRow("a report still owed") << late << "refresh";
        QTest::newRow("half a report read") << halves << "refresh";
        QTest::newRow("a bare OK held for a report") << apartThenLate << "tick, refresh";
        QTest::newRow("a full load answered twice, 0.1 s late") << twiceAndLate << "load";
    }
    void secondConnectStartsClean() {
        QFETCH(sim::Faults, faults);
        QFETCH(QString, before);
        LinkTimings timings = test::ShortTimings;
        timings.connectWaitMs = 1000;
        PanelFixture f({}, timings);
        seed(f);
        f.device.setFaults(faults);
        QVERIFY(f.connectAndLoad(f.device.port(), 6000));
        QTemporaryDir dir;
        // Steps are separated by ", ": "tick" clicks cell 100 and waits until nothing is owed,
        // "refresh" asks the device for a new report, and any other step loads a preset file
        // written to a temporary folder.
        for (const QString& step : before.split(QStringLiteral(", "))) {
            if (step == QStringLiteral("tick")) {
                test::cell(f.window->page(), 100)->click();
                QTRY_VERIFY(!f.window->controller().link().pending().owesAnything());
            } else if (step == QStringLiteral("refresh")) {
                f.window->refreshFromDevice();
            } else {
                PresetSetting preset;
                preset.host = QStringLiteral("127.0.0.1");
                preset.crosspoints[5] = 1;
                preset.crosspoints[77] = 1;
                preset.gains[3] = 4;
                f.prompts.answers = {test::writePreset(dir, QStringLiteral("a.vsk"), preset)};
                QCoro::waitFor(f.window->loadPresetWithoutAddress());
                QVERIFY(f.device.state().crosspoints[77]);
            }
        }
        // The operator looks at the grid a while before pressing Connect.
        f.expectQuiet(before == QStringLiteral("load") ? 2000 : 500);
        QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join(u'|')));
        // Crosspoint 402 is set on the device only after the first load, so a grid that matches
        // the device at the end proves the second report was read.
        f.device.state().crosspoints[402] = true;
        f.device.clearReceived();
        f.window->page().setFileMenuEnabled(false);
        QVERIFY(f.connectAndLoad(f.device.port(), 6000));
        QCOMPARE(f.sentLines().mid(0, 2), (QStringList{"ackon", "status"}));
        QTRY_VERIFY(!f.window->controller().link().pending().owesAnything());
        f.expectQuiet(timings.answerSilenceMs + 200); // no loss
        QVERIFY2(healthy(f), qPrintable(f.prompts.messages.join(u'|')));
        // The comparison expects an empty difference text, meaning the grid agrees with the
        // device.
        QCOMPARE(gridAgainstDevice(f), QString());
    }
};

QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
