#include "support/device_checks.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace veskar;
using test::gridAgainstDevice;
using test::healthy;
using test::LossMessage;
using test::PanelFixture;
using test::seed;

// Replies that meet or split as a real network delivers them: no false loss,
// no missed loss, and the grid ends equal to the device.
class TestReplyTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { f = std::make_unique<PanelFixture>(); }
    void cleanup() { f.reset(); }

    // Rows: the device's fault, then what the operator does.
    void joinedAndSplitRepliesKeepTheGridTrue_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("gesture");
        QTest::newRow("report and a later tick's answer in one piece") << "join"
                                                                       << "refresh, tick";
        QTest::newRow("a tick's answer and a report in one piece") << "join"
                                                                   << "tick, refresh";
        QTest::newRow("answers after line ends, joined") << "join+prefix"
                                                         << "tick, tick";
        QTest::newRow("answers a byte at a time, a gain between") << "bytes"
                                                                  << "tick, gain";
        QTest::newRow("a gain while the report is split") << "split"
                                                          << "refresh, gain";
        QTest::newRow("a tick while the report is split") << "split"
                                                          << "refresh, tick";
        QTest::newRow("every answer twice") << "twice"
                                            << "tick, gain, refresh";
        // The second "OK" reaches the panel on its own, after the "status"
        // that follows has gone out: it must not pass for that report.
        QTest::newRow("every answer twice, the second apart") << "apart"
                                                              << "tick, refresh, gain, refresh";
    }
    void joinedAndSplitRepliesKeepTheGridTrue() {
        QFETCH(QString, fault);
        QFETCH(QString, gesture);
        seed(*f);
        QVERIFY(f->connectAndLoad());
        sim::Faults faults;
        faults.joinReplies = fault.startsWith(QStringLiteral("join"));
        if (fault.endsWith(QStringLiteral("prefix")))
            faults.answerPrefix = "\r\n";
        faults.singleByteAcknowledgements = fault == QStringLiteral("bytes");
        faults.reportSplitDelayMs = fault == QStringLiteral("split") ? 700 : 0;
        faults.answerTwice = fault == QStringLiteral("twice");
        faults.answerTwiceApart = fault == QStringLiteral("apart");
        f->device.setFaults(faults);

        int tick = 100;
        for (const QString& step : gesture.split(QStringLiteral(", "))) {
            if (step == QStringLiteral("refresh"))
                f->window->refreshFromDevice();
            else if (step == QStringLiteral("tick"))
                test::cell(f->window->page(), tick++)->click();
            else
                f->window->page().controls().gain(3)->setCurrentIndex(20);
            QTest::qWait(step == QStringLiteral("gain") && fault == QStringLiteral("bytes") ? 0
                                                                                            : 100);
        }
        if (faults.joinReplies) {
            // A last command pushes out a reply still held.
            test::cell(f->window->page(), 250)->click();
            test::cell(f->window->page(), 251)->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f->window->controller().link().pending().owesAnything(), 3000);
        f->expectQuiet(1200); // a watchdog would have run out by now
        QVERIFY2(healthy(*f), qPrintable(f->prompts.messages.join(u'|')));
        QCOMPARE(gridAgainstDevice(*f), QString());
        QCOMPARE(f->window->page().gainEntry(3), gesture.contains(QStringLiteral("gain")) ? 20 : 4);
        QCOMPARE(f->window->page().crosspointValue(7), 1);
        QCOMPARE(f->window->page().crosspointValue(100),
                 gesture.contains(QStringLiteral("tick")) ? 1 : 0);
    }

    // The report shows the device as it read "status"; a tick made after that
    // stays on, pending, until its own answer.
    void reportDoesNotUndoALaterTick() {
        QVERIFY(f->connectAndLoad());
        sim::Faults split;
        split.reportSplitDelayMs = 400;
        f->device.setFaults(split);
        f->window->refreshFromDevice();
        QTest::qWait(100);
        test::cell(f->window->page(), 100)->click();
        QTRY_VERIFY(!f->window->controller().link().pending().owesAnything());
        QCOMPARE(f->window->page().crosspointValue(100), 1);
        QVERIFY(f->device.state().crosspoints[100]);
        QVERIFY(!f->window->page().isShownPending(PendingChanges::crosspointItem(100)));
    }

    // Whatever was answered before it, a command left unanswered is a loss.
    void laterCommandUnansweredIsALoss() {
        QVERIFY(f->connectAndLoad());
        sim::Faults faults;
        faults.silentFromCommand = f->device.commandsReceived() + 2;
        f->device.setFaults(faults);
        QElapsedTimer clock;
        clock.start();
        test::cell(f->window->page(), 10)->click();
        test::cell(f->window->page(), 11)->click();
        QTRY_COMPARE_WITH_TIMEOUT(f->prompts.messages, QStringList{LossMessage}, 3000);
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f->window->page().Label3->text(), QStringLiteral("Not Connected"));
        QVERIFY(f->window->page().isShownPending(PendingChanges::crosspointItem(11)));
        QVERIFY(!f->window->page().isShownPending(PendingChanges::crosspointItem(10)));
    }

    // Connect forgets what the old link owed: its watchdog cannot end the new one.
    void connectAfterAnUnansweredClickStartsClean() {
        QVERIFY(f->connectAndLoad());
        sim::Faults mute;
        mute.neverAcknowledge = true;
        f->device.setFaults(mute);
        test::cell(f->window->page(), 20)->click();
        QTest::qWait(300);
        f->device.setFaults({});
        QVERIFY(f->connectAndLoad());
        f->expectQuiet(1200);
        QVERIFY2(healthy(*f), qPrintable(f->prompts.messages.join(u'|')));
        QCOMPARE(gridAgainstDevice(*f), QString());
    }

    // A device that answers everything twice can be connected to again.
    void secondConnectToADeviceThatAnswersTwice() {
        sim::Faults twice;
        twice.answerTwice = true;
        f->device.setFaults(twice);
        QVERIFY(f->connectAndLoad());
        f->device.clearReceived();
        f->window->page().setFileMenuEnabled(false);
        QVERIFY(f->connectAndLoad());
        QCOMPARE(f->sentLines(), (QStringList{"ackon", "status"}));
        f->expectQuiet(1200);
        QVERIFY2(healthy(*f), qPrintable(f->prompts.messages.join(u'|')));
    }

    // Text that holds no entry is no report, and a bare "OK" held back for a
    // report that never comes is the answer after all: the grid stays, the
    // operator is told, and the link is not lost.
    void answerWithoutAReportIsTold_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("text without entries") << QByteArray("VESKAR24 status\r\nOK\r\n");
        QTest::newRow("a bare OK") << QByteArray("OK\r\n");
    }
    void answerWithoutAReportIsTold() {
        QFETCH(QByteArray, reply);
        seed(*f);
        QVERIFY(f->connectAndLoad());
        sim::Faults faults;
        faults.reportText = reply.toStdString();
        f->device.setFaults(faults);
        f->window->refreshFromDevice();
        // A bare "OK" may be a late second answer: the report has five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!f->window->controller().link().pending().owesAnything(), 8000);
        f->expectQuiet(1200);
        QCOMPARE(f->prompts.messages,
                 QStringList{
                     QStringLiteral("The device answered \"status\" without its status report.\r\n"
                                    "The grid shows what the panel last knew.")});
        f->prompts.messages.clear();
        QVERIFY(healthy(*f));
        QCOMPARE(f->window->page().crosspointValue(7), 1);
        QCOMPARE(f->window->page().crosspointValue(300), 1);
    }

private:
    std::unique_ptr<PanelFixture> f;
};

QTEST_MAIN(TestReplyTiming)
#include "tst_reply_timing.moc"
