// When Follow Device polls, when Reconnect Automatically tries, and what a
// followed report counts as changed on the device.
#include "protocol/follow_changes.h"
#include "protocol/follow_schedule.h"
#include "protocol/pending_changes.h"

#include <QTest>

using namespace veskar;

namespace {
using Conditions = FollowSchedule::Conditions;
constexpr Conditions Idle{true, false, false};
} // namespace

class TestFollowSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void intervalIsClamped_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("below") << 0 << 1000;
        QTest::newRow("negative") << -5 << 1000;
        QTest::newRow("lowest") << 1 << 1000;
        QTest::newRow("default") << 2 << 2000;
        QTest::newRow("highest") << 60 << 60000;
        QTest::newRow("above") << 3600 << 60000;
    }
    void intervalIsClamped() {
        QFETCH(int, seconds);
        QFETCH(int, ms);
        FollowSchedule schedule;
        schedule.setIntervalSeconds(seconds);
        QCOMPARE(schedule.intervalMs(), ms);
    }

    // Nothing is asked while a reply is owed, a procedure or a connect runs,
    // or the link is down; an idle link is asked at once the first time.
    void pollsOnlyAnIdleLink_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("owes");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ask");
        QTest::newRow("idle") << true << false << false << true;
        QTest::newRow("not connected") << false << false << false << false;
        QTest::newRow("reply owed") << true << true << false << false;
        QTest::newRow("procedure") << true << false << true << false;
        QTest::newRow("owed in a procedure") << true << true << true << false;
    }
    void pollsOnlyAnIdleLink() {
        QFETCH(bool, connected);
        QFETCH(bool, owes);
        QFETCH(bool, busy);
        QFETCH(bool, ask);
        const FollowSchedule schedule;
        const auto decision = schedule.decide({connected, owes, busy}, 100000);
        QCOMPARE(decision.ask, ask);
        QVERIFY(decision.waitMs > 0); // never a busy loop
        if (connected && !ask)
            QCOMPARE(decision.waitMs, FollowSchedule::RetryMs);
    }

    void everyIntervalCountedFromTheLastRead() {
        FollowSchedule schedule;
        schedule.read(10000);
        auto decision = schedule.decide(Idle, 10500);
        QVERIFY(!decision.ask);
        QCOMPARE(decision.waitMs, 1500);
        QVERIFY(schedule.decide(Idle, 12000).ask);
        // A report of someone else's (a Refresh, a recall) puts the next poll off.
        schedule.read(11900);
        decision = schedule.decide(Idle, 12000);
        QVERIFY(!decision.ask);
        QCOMPARE(decision.waitMs, 1900);
    }

    void reconnectOffTellsEveryLossAndNeverTries() {
        ReconnectSchedule schedule;
        QVERIFY(schedule.lost(0));
        QVERIFY(!schedule.active());
        QVERIFY(!schedule.due(60000));
        QCOMPARE(schedule.waitMs(0), -1);
        QVERIFY(schedule.lost(1000));
    }

    void reconnectTriesFromTheStartOfTheLastTry() {
        ReconnectSchedule schedule;
        schedule.setEnabled(true);
        QVERIFY(schedule.lost(1000)); // the loss is told once
        QVERIFY(schedule.active());
        QVERIFY(!schedule.due(5999));
        QCOMPARE(schedule.waitMs(1000), 5000);
        QVERIFY(schedule.due(6000));
        schedule.started(6000);
        // The try takes its two seconds; the next is due five after its start.
        QCOMPARE(schedule.waitMs(8000), 3000);
        // A try that connected and lost the link at once: not told again.
        QVERIFY(!schedule.lost(8100));
        QVERIFY(schedule.due(11000));
        schedule.started(11000);
        QCOMPARE(schedule.tries(), 2);
        schedule.connected();
        QVERIFY(!schedule.active());
        QVERIFY(!schedule.due(60000));
        // The next loss begins a new series, told again.
        QVERIFY(schedule.lost(70000));
        QCOMPARE(schedule.tries(), 0);
    }

    void reconnectStops_data() {
        QTest::addColumn<bool>("turnOff");
        QTest::newRow("operator takes over") << false;
        QTest::newRow("option turned off") << true;
    }
    void reconnectStops() {
        QFETCH(bool, turnOff);
        ReconnectSchedule schedule;
        schedule.setEnabled(true);
        schedule.lost(0);
        if (turnOff)
            schedule.setEnabled(false);
        else
            schedule.stop();
        QVERIFY(!schedule.active());
        QVERIFY(!schedule.due(100000));
        QCOMPARE(schedule.enabled(), !turnOff);
    }

    void reportOfSomeoneElsesChange() {
        MatrixSetting confirmed;
        confirmed.crosspoints[3] = 1;
        confirmed.gains[7] = 12;
        // The device now: 3 off and 40 on (by someone else), 41 on (the
        // panel's own, still pending), gain 7 moved.
        std::vector<ReportEntry> entries{ReportEntry::crosspoint(40), ReportEntry::crosspoint(41),
                                         ReportEntry::gain(7, 18)};
        const MatrixSetting reported = settingOfReport(entries, confirmed);
        QCOMPARE(reported.crosspoints[3], 0);
        QCOMPARE(reported.gains[7], 18);
        QCOMPARE(reported.gains[8], confirmed.gains[8]); // not listed: kept
        const auto changed = changedOnDevice(confirmed, reported, [](int item) {
            return item == PendingChanges::crosspointItem(41);
        });
        QCOMPARE(changed, (std::vector<int>{3, 40, PendingChanges::gainItem(7)}));
        QVERIFY(changedOnDevice(reported, reported, {}).empty());
    }

    void reportWithBadIndexesChangesNothingOutside() {
        const std::vector<ReportEntry> entries{ReportEntry::crosspoint(-1),
                                               ReportEntry::crosspoint(CrosspointCount),
                                               ReportEntry::gain(GainCount, 3)};
        QCOMPARE(settingOfReport(entries), MatrixSetting{});
    }
};

QTEST_APPLESS_MAIN(TestFollowSchedule)
#include "tst_follow_schedule.moc"
