/*
 * Checks EventWait's waits against a real clock and a live event loop. forSeconds lasts at least
 * its length, and until returns true once a timer's handler makes its condition hold. After
 * setClosing, every later wait returns false.
 */
#include "link/event_wait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using veskar::EventWait;

class TestEventWait : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forSecondsLastsAtLeastItsLength() {
        EventWait wait;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(wait.forSeconds(0.25));
        // nsecsElapsed gives the wait's length in nanoseconds, so 250'000'000 is exactly the 0.25
        // s asked for.
        QVERIFY(clock.nsecsElapsed() >= 250'000'000);
    }

    void handlesEventsWhileWaiting() {
        EventWait wait;
        bool fired = false;
        QTimer::singleShot(20, this, [&] { fired = true; });
        QVERIFY(wait.until([&] { return fired; }));
    }

    void closingEndsEveryWait() {
        EventWait wait;
        QTimer::singleShot(30, this, [&] { wait.setClosing(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!wait.forSeconds(10));
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(!wait.until([] { return false; }));
        // Even a zero-length wait reports false once closing is set.
        QVERIFY(!wait.forSeconds(0));
    }
};

QTEST_GUILESS_MAIN(TestEventWait)
#include "tst_event_wait.moc"
