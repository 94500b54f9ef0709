/*
 * Tests how the panel notices, reports and recovers from a lost link to the simulated device. Each
 * test builds a PanelFixture, connects and loads, then changes the device's faults with setFaults:
 * it can stay mute, close after a given number of commands, prefix answers with a stray line end,
 * or split and pair acknowledgements. Checks read the prompt list, the status label, the link's
 * state and Timer1, where an inactive Timer1 means no change still awaits its answer. Most tests
 * then call expectQuiet so that a second, late prompt would show up in the final comparison.
 */
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace veskar;
using test::LossMessage;
using test::PanelFixture;

class TestWatchdog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two changes are answered normally first, so the timing measures only the one change made
    // after the device goes mute; a loss reported after 1100 ms passes, one after 2500 ms fails.
    void unansweredChangeIsALossAboutASecondLater() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        // Index 4 is the entry that is later checked as "+8" after the panel locks.
        f.window->page().controls().gain(2)->setCurrentIndex(4);
        // Waiting here keeps this change's answer out of the muted period that follows.
        QTRY_VERIFY(!f.window->controller().link().Timer1().isActive());
        f.window->page().setCrosspointValue(30, 1);
        QTRY_VERIFY(!f.window->controller().link().Timer1().isActive());

        sim::Faults mute;
        mute.neverAcknowledge = true;
        f.device.setFaults(mute);
        QElapsedTimer clock;
        clock.start();
        test::cell(f.window->page(), 31)->setChecked(true);
        // The 3000 ms wait is longer than the 2000 ms bound, so a late prompt still arrives and
        // its time is printed, rather than the wait simply timing out.
        QVERIFY(QTest::qWaitFor([&] { return !f.prompts.messages.isEmpty(); }, 3000));
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= 900 && took <= 2000, qPrintable(QString::number(took)));
        f.expectQuiet(1200); // one message per loss, however long it stays open
        QCOMPARE(f.prompts.messages, QStringList{LossMessage});
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not Connected"));
        QVERIFY(!f.window->controller().link().isConnected());
        QVERIFY(!f.window->controller().link().Timer1().isActive());
        // Locked: ticks and gains stay, greyed; File off.
        QCOMPARE(f.window->page().crosspointValue(30), 1);
        QVERIFY(!test::cell(f.window->page(), 30)->isEnabled());
        QCOMPARE(f.window->page().controls().gain(2)->currentText(), QStringLiteral("+8"));
        QVERIFY(!f.window->page().controls().gain(2)->isEnabled());
        QVERIFY(!f.window->Open->isEnabled());
    }

    void oneMessageEvenWhenTheBoxStaysOpen() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        sim::Faults mute;
        mute.neverAcknowledge = true;
        f.device.setFaults(mute);
        // Nobody presses OK: the box stays open while the link is looked at
        // again and again.
        test::cell(f.window->page(), 1)->setChecked(true);
        f.expectQuiet(4500);
        QCOMPARE(f.prompts.messages, QStringList{LossMessage});
    }

    // The device closing the link is a loss at once, told once, whether or
    // not a watchdog runs and whether or not a procedure waits.
    void remoteCloseIsOneLossAtOnce_data() {
        QTest::addColumn<bool>("commandInFlight");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("idle") << false << false;
        QTest::newRow("a change unanswered") << true << false;
        QTest::newRow("inside an answer wait") << true << true;
    }
    // The idle row drops the connection directly. The other rows start the watchdog and send a
    // command that makes the device close, so the close must win over both the watchdog and an
    // AckWait in progress.
    void remoteCloseIsOneLossAtOnce() {
        QFETCH(bool, commandInFlight);
        QFETCH(bool, waiting);
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        DeviceLink& link = f.window->controller().link();
        QElapsedTimer clock;
        clock.start();
        if (commandInFlight) {
            sim::Faults dropper;
            // If 57 commands have arrived so far, the limit becomes 58, so the "All Off" sent next
            // is the one that triggers the close.
            dropper.closeAfterCommands = f.device.commandsReceived() + 1;
            f.device.setFaults(dropper);
            link.startWatchdog();
            QVERIFY(link.send("All Off\r\n"));
            if (waiting) {
                // AckWait must finish, and return true, within 500 ms of the close instead of
                // running until the watchdog expires.
                QVERIFY(QCoro::waitFor(link.AckWait()));
                QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
            }
        } else {
            f.device.dropConnections();
        }
        // The prompt must appear within 500 ms, well before the watchdog could expire.
        QTRY_COMPARE_WITH_TIMEOUT(f.prompts.messages, QStringList{LossMessage}, 500);
        QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not Connected"));
        QVERIFY(!link.Timer1().isActive());
        QVERIFY(!test::cell(f.window->page(), 0)->isEnabled());
        QVERIFY(!f.window->Open->isEnabled());
        f.expectQuiet(1200); // the watchdog would have run out by now
        QCOMPARE(f.prompts.messages, QStringList{LossMessage});
    }

    // The first change is answered with a "\r" prefix and the second with "\n", so both kinds of
    // stray line end are covered in one run.
    void strayLineEndBeforeAnAnswerIsStillTheAnswer() {
        sim::Faults faults;
        faults.answerPrefix = "\r";
        PanelFixture f(faults);
        QVERIFY(f.connectAndLoad());
        f.window->page().setCrosspointValue(30, 1);
        faults.answerPrefix = "\n";
        f.device.setFaults(faults);
        f.window->page().setCrosspointValue(31, 1);
        QTRY_VERIFY(!f.window->controller().link().Timer1().isActive());
        f.expectQuiet(1200);
        QVERIFY(f.prompts.messages.isEmpty());
        QCOMPARE(f.window->page().crosspointValue(30), 1); // not cleared as by a report
        QCOMPARE(f.window->page().crosspointValue(31), 1);
        // The device itself holds crosspoint 30, so the change really arrived.
        QVERIFY(f.device.state().crosspoints[30]);
    }

    void acknowledgementsInPieces_data() {
        QTest::addColumn<bool>("singleBytes");
        QTest::addColumn<bool>("paired");
        QTest::newRow("byte by byte") << true << false;
        QTest::newRow("two answers in one piece") << false << true;
    }
    // Single-byte answers are set before loading, so loading also sees them. Paired answers are
    // switched on only afterwards, so the two clicks that follow share one piece.
    void acknowledgementsInPieces() {
        QFETCH(bool, singleBytes);
        QFETCH(bool, paired);
        sim::Faults faults;
        faults.singleByteAcknowledgements = singleBytes;
        PanelFixture f(faults);
        QVERIFY(f.connectAndLoad());
        faults.pairedAcknowledgements = paired;
        f.device.setFaults(faults);
        test::cell(f.window->page(), 1)->setChecked(true);
        test::cell(f.window->page(), 2)->setChecked(true);
        QTRY_VERIFY(!f.window->controller().link().Timer1().isActive());
        f.expectQuiet(1200);
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(f.window->controller().link().isConnected());
        QCOMPARE(f.window->page().crosspointValue(1), 1); // no empty "report" wiped the grid
        QCOMPARE(f.window->page().crosspointValue(2), 1);
    }

    // A leftover "O" from the lost link must not spoil the next load.
    void reconnectAfterALossWorksAtTheFirstPress() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        sim::Faults mute;
        mute.neverAcknowledge = true;
        f.device.setFaults(mute);
        test::cell(f.window->page(), 1)->setChecked(true);
        QTRY_COMPARE(f.prompts.messages.size(), 1);
        // Half an answer from the lost link is still in the buffer.
        f.window->page().variables().ReplyBuffer.append("O");
        // Clearing the faults lets the device answer again; setting crosspoint 200 on the device
        // side shows that the reload read the device's current state.
        f.device.setFaults({});
        f.device.state().crosspoints[200] = true;
        QVERIFY(f.connectAndLoad());
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Connected"));
        QCOMPARE(f.window->page().crosspointValue(200), 1);
        QVERIFY(test::cell(f.window->page(), 1)->isEnabled());
        // The count stays at one, so reconnecting raises no prompt of its own.
        QCOMPARE(f.prompts.messages.size(), 1);
    }

    // The socket is already closed when the watchdog runs out, and the loss must still be reported
    // and lock the panel.
    void expiryWhileAlreadyClosedStillReportsAndLocks() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        f.window->controller().link().sockMain().close();
        f.window->controller().link().startWatchdog();
        QTRY_COMPARE(f.prompts.messages, QStringList{LossMessage});
        QVERIFY(!test::cell(f.window->page(), 0)->isEnabled());
    }

    // Pause(0.3) lasts at least 300 ms, so its argument is in seconds. Together, zero and a
    // negative length must finish in under 50 ms.
    void pauseLastsItsLengthAndZeroReturnsAtOnce() {
        PanelFixture f;
        QElapsedTimer clock;
        clock.start();
        DeviceLink& link = f.window->controller().link();
        QVERIFY(QCoro::waitFor(link.Pause(0.3)));
        QVERIFY(clock.elapsed() >= 300);
        clock.restart();
        QVERIFY(QCoro::waitFor(link.Pause(0)));
        QVERIFY(QCoro::waitFor(link.Pause(-1)));
        QVERIFY(clock.elapsed() < 50);
    }
};

QTEST_MAIN(TestWatchdog)
#include "tst_watchdog.moc"
