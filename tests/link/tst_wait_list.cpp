#include "link/wait_list.h"
#include "support/fake_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <vector>

using namespace veskar;

namespace {

// A procedure that waits once and says how its wait ended.
QCoro::Task<> waitFor(WaitList& waits, const bool& flag, std::vector<int>& ended, int id,
                      std::vector<bool>& results) {
    const bool done = co_await waits.until([&flag] { return flag; });
    ended.push_back(id);
    results.push_back(done);
}

QCoro::Task<> pause(WaitList& waits, std::int64_t ms, bool& result, bool& over) {
    result = co_await waits.forNs(ms * 1'000'000);
    over = true;
}

} // namespace

// The waits a device's procedures await: none runs an event loop, each is
// resumed from the loop once its condition holds, its deadline passes on the
// link's clock, or the device goes.
class TestWaitList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aConditionThatHoldsIsNoWait() {
        test::FakeClock clock;
        WaitList waits([&clock] { return clock.nowNs(); });
        const bool flag = true;
        std::vector<int> ended;
        std::vector<bool> results;
        auto task = waitFor(waits, flag, ended, 1, results);
        QVERIFY(task.isReady());
        QCOMPARE(results, std::vector<bool>{true});
        QCOMPARE(waits.waiting(), std::size_t{0});
    }

    // Resumed at the next turn of the loop, never inside the handler that
    // changed what they wait for, and in the order they began to wait.
    void resumedFromTheLoopInOrder() {
        test::FakeClock clock;
        WaitList waits([&clock] { return clock.nowNs(); });
        bool flag = false;
        std::vector<int> ended;
        std::vector<bool> results;
        auto first = waitFor(waits, flag, ended, 1, results);
        auto second = waitFor(waits, flag, ended, 2, results);
        QCOMPARE(waits.waiting(), std::size_t{2});
        flag = true;
        waits.poke();
        QVERIFY(ended.empty()); // not inside the poke
        QTRY_COMPARE(ended, (std::vector<int>{1, 2}));
        QCOMPARE(results, (std::vector<bool>{true, true}));
    }

    void aPauseEndsOnTheLinksClock() {
        test::FakeClock clock;
        WaitList waits([&clock] { return clock.nowNs(); });
        bool result = false;
        bool over = false;
        auto task = pause(waits, 2000, result, over);
        clock.advanceMs(1999);
        waits.check();
        QVERIFY(!over);
        clock.advanceMs(1);
        waits.check();
        QVERIFY(over);
        QVERIFY(result);
    }

    // The device goes (the panel closes, it is removed): every wait resumes
    // with false at once, and any wait begun after it too.
    void cancelledWaitsGiveUpNow() {
        test::FakeClock clock;
        WaitList waits([&clock] { return clock.nowNs(); });
        bool flag = false;
        std::vector<int> ended;
        std::vector<bool> results;
        bool paused = true;
        bool over = false;
        auto a = waitFor(waits, flag, ended, 1, results);
        auto b = pause(waits, 60'000, paused, over);
        waits.cancelAll();
        QCOMPARE(results, std::vector<bool>{false});
        QVERIFY(over);
        QVERIFY(!paused);
        auto late = waitFor(waits, flag, ended, 2, results);
        QVERIFY(late.isReady());
        QCOMPARE(results, (std::vector<bool>{false, false}));
    }
};

QTEST_GUILESS_MAIN(TestWaitList)
#include "tst_wait_list.moc"
