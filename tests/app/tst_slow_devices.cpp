#include "support/device_checks.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

using namespace veskar;
using test::gridAgainstDevice;
using test::healthy;
using test::LossMessage;
using test::PanelFixture;
using test::seed;

// Devices that are slow to report, trickle their reports, or say "OK" twice,
// judged by what the operator sees: no false loss, a silent device told once,
// and the grid equal to the device.
class TestSlowDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { f = std::make_unique<PanelFixture>(); }
    void cleanup() { f.reset(); }

    // Devices whose reports are slow or whose "OK"s come twice, through what
    // an operator does: Connect, Refresh, a tick, Follow Device polling, and
    // Connect again seconds later. No false loss, and the grid always ends
    // equal to the device, changes made behind the panel's back included.
    void slowReportsAndDoubledAnswersAreNoLoss_data() {
        QTest::addColumn<sim::Faults>("faults");
        sim::Faults late;
        late.reportDelayMs = 1200;
        sim::Faults trickle;
        trickle.reportPieces = 10;
        trickle.reportPieceGapMs = 150;
        sim::Faults apartThenLate;
        apartThenLate.answerTwiceApart = true;
        apartThenLate.reportDelayMs = 1200;
        sim::Faults twice;
        twice.answerTwice = true;
        sim::Faults everyOkTwice = twice;
        everyOkTwice.reportAnswerTwice = true;
        sim::Faults twiceAndLate = twice;
        twiceAndLate.acknowledgeDelayMs = 300;
        QTest::newRow("report 1.2 s after status") << late;
        QTest::newRow("report in 10 pieces over 1.35 s") << trickle;
        QTest::newRow("report 1.2 s late after a late second OK") << apartThenLate;
        QTest::newRow("every command answered twice") << twice;
        QTest::newRow("every OK twice, the report's too") << everyOkTwice;
        QTest::newRow("answered twice, 0.3 s late") << twiceAndLate;
    }
    void slowReportsAndDoubledAnswersAreNoLoss() {
        QFETCH(sim::Faults, faults);
        seed(*f);
        f->device.setFaults(faults);
        DeviceLink& link = f->window->controller().link();
        const auto settledAndTrue = [&] {
            return QTest::qWaitFor([&] { return !link.pending().owesAnything(); }, 6000) &&
                   healthy(*f) && gridAgainstDevice(*f).isEmpty();
        };
        QVERIFY(f->connectAndLoad(f->device.port(), 6000));
        QVERIFY2(settledAndTrue(), qPrintable(f->prompts.messages.join(u'|')));

        f->device.state().crosspoints[400] = true;
        f->window->refreshFromDevice();
        test::cell(f->window->page(), 100)->click(); // answered after the report
        QVERIFY2(settledAndTrue(), qPrintable(f->prompts.messages.join(u'|')));
        QCOMPARE(f->window->page().crosspointValue(400), 1);

        const qsizetype asked = f->sentLines().count(QStringLiteral("status"));
        link.setFollow(true, 1);
        f->device.state().crosspoints[401] = true;
        QTRY_VERIFY_WITH_TIMEOUT(f->sentLines().count(QStringLiteral("status")) >= asked + 3,
                                 10000);
        link.setFollow(false);
        QVERIFY2(settledAndTrue(), qPrintable(f->prompts.messages.join(u'|')));
        QCOMPARE(f->window->page().crosspointValue(401), 1);

        f->device.state().crosspoints[402] = true;
        f->window->page().setFileMenuEnabled(false);
        f->device.clearReceived();
        QVERIFY(f->connectAndLoad(f->device.port(), 6000));
        QCOMPARE(f->sentLines().mid(0, 2), (QStringList{"ackon", "status"}));
        QVERIFY2(settledAndTrue(), qPrintable(f->prompts.messages.join(u'|')));
        f->expectQuiet(1200);
        QVERIFY2(healthy(*f), qPrintable(f->prompts.messages.join(u'|')));
        QCOMPARE(f->window->page().crosspointValue(402), 1);
    }

    // A device that stops answering is one loss, told once, as soon as its
    // silence says so: an answer's silence, or a report's longer one.
    void silentDeviceIsToldOnce_data() {
        QTest::addColumn<bool>("following");
        QTest::newRow("a tick unanswered") << false;
        QTest::newRow("Follow's report never comes") << true;
    }
    void silentDeviceIsToldOnce() {
        QFETCH(bool, following);
        // At least, from the device's last word.
        const int lossAfterMs =
            (following ? f->timings.reportSilenceMs : f->timings.answerSilenceMs) - 100;
        QVERIFY(f->connectAndLoad());
        sim::Faults silent;
        silent.silentFromCommand = f->device.commandsReceived() + 1;
        f->device.setFaults(silent);
        QElapsedTimer clock;
        if (following) {
            f->window->controller().link().setFollow(true, 1);
            QVERIFY(f->waitForLines(silent.silentFromCommand));
        } else {
            test::cell(f->window->page(), 100)->click();
        }
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(f->prompts.messages, QStringList{LossMessage}, 8000);
        QVERIFY2(clock.elapsed() >= lossAfterMs - 100 && clock.elapsed() < lossAfterMs + 900,
                 qPrintable(QString::number(clock.elapsed())));
        f->expectQuiet(f->timings.reportSilenceMs + 500);
        QCOMPARE(f->prompts.messages, QStringList{LossMessage});
        QCOMPARE(f->window->page().Label3->text(), QStringLiteral("Not Connected"));
    }

    // A report owes no answer within the answer's silence: a device is lost
    // when nothing of it has come for the report's, each piece starting it
    // again.
    void reportThatStopsComingIsALoss_data() {
        QTest::addColumn<int>("pieces");
        QTest::newRow("none of it") << 0;
        QTest::newRow("half of it, late") << 2;
    }
    void reportThatStopsComingIsALoss() {
        QFETCH(int, pieces);
        const int silence = f->timings.reportSilenceMs;
        // Late by more than an answer's silence, well within a report's.
        const int late = silence * 3 / 5;
        const int lossAfterMs = (pieces == 0 ? silence : late + silence) - 100; // from Refresh
        QVERIFY(late > f->timings.answerSilenceMs);
        QVERIFY(f->connectAndLoad());
        sim::Faults faults;
        if (pieces == 0) {
            faults.reportText = std::string();
        } else {
            // The second half would come long after the loss.
            faults.reportDelayMs = late;
            faults.reportPieces = pieces;
            faults.reportPieceGapMs = 20000;
        }
        f->device.setFaults(faults);
        QElapsedTimer clock;
        clock.start();
        f->window->refreshFromDevice();
        // No one-second deadline: the report's own watch.
        QVERIFY(!f->window->controller().link().Timer1().isActive());
        QVERIFY(f->window->controller().link().reportWatch().isActive());
        QTRY_COMPARE_WITH_TIMEOUT(f->prompts.messages, QStringList{LossMessage}, 10000);
        QVERIFY2(clock.elapsed() >= lossAfterMs && clock.elapsed() < lossAfterMs + 900,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f->window->page().Label3->text(), QStringLiteral("Not Connected"));
        f->expectQuiet(300);
        QCOMPARE(f->prompts.messages.size(), 1);
    }

private:
    std::unique_ptr<PanelFixture> f;
};

QTEST_MAIN(TestSlowDevices)
#include "tst_slow_devices.moc"
