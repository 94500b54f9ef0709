#include "link/event_wait.h"
#include "link/procedure_stacks.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <vector>

using veskar::EventWait;
using veskar::ProcedureStacks;

class TestProcedureStacks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitsEndInDeadlineOrder_data() {
        QTest::addColumn<bool>("untilFlag");
        QTest::newRow("forSeconds") << false;
        QTest::newRow("until") << true;
    }
    void waitsEndInDeadlineOrder() {
        // Nested on one stack, the first wait would end only after the second.
        QFETCH(bool, untilFlag);
        EventWait wait;
        bool shortDone = false;
        bool longDone = false;
        QTimer::singleShot(60, this, [&] { shortDone = true; });
        QTimer::singleShot(250, this, [&] { longDone = true; });
        std::vector<int> order;
        const auto waitFor = [&](double seconds, const bool& flag) {
            return untilFlag ? wait.until([&] { return flag; }) : wait.forSeconds(seconds);
        };
        const auto ends = ProcedureStacks::runAtOnce({
            [&] {
                QVERIFY(ProcedureStacks::onProcedureStack());
                QVERIFY(waitFor(0.25, longDone));
                order.push_back(1);
            },
            [&] {
                QVERIFY(waitFor(0.06, shortDone));
                order.push_back(2);
            },
        });
        QCOMPARE(order, (std::vector<int>{2, 1}));
        QCOMPARE(ends.size(), std::size_t{2});
        QVERIFY(!ends[0].threw && !ends[1].threw);
        QVERIFY(!ProcedureStacks::onProcedureStack());
        QCOMPARE(ProcedureStacks::alive(), 0);
    }

    void aStackGoesOnUnderANestedEventLoop() {
        // As a box's own loop on the main stack: the procedure must not wait
        // for the box to close.
        EventWait wait;
        bool go = false;
        bool ended = false;
        bool endedInsideLoop = false;
        QEventLoop* box = nullptr;
        QTimer::singleShot(0, this, [&] {
            QEventLoop loop;
            box = &loop;
            QTimer::singleShot(30, this, [&] { go = true; });
            QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a failure's way out
            loop.exec();
            box = nullptr;
            endedInsideLoop = ended;
        });
        ProcedureStacks::runAtOnce({[&] {
            QVERIFY(wait.until([&] { return go; }));
            ended = true;
            if (box)
                box->quit();
        }});
        QVERIFY(endedInsideLoop);
    }

    // A box opened on a stack runs its own event loop there: a wait inside
    // it handles the events itself rather than yield, so the loops end in
    // the order they began, as nested loops must (here the stack's box opens
    // inside the main stack's and closes first, though the main stack's was
    // asked to close long before).
    void aBoxOnAStackKeepsItsWaitsToItself() {
        EventWait wait;
        bool waited = false;
        QStringList closed;
        QTimer::singleShot(0, this, [&] {
            QEventLoop mainBox;
            QTimer::singleShot(60, &mainBox, &QEventLoop::quit);
            mainBox.exec();
            closed << "main";
        });
        ProcedureStacks::runAtOnce({[&] {
            QVERIFY(wait.forSeconds(0.02)); // resumed from the main stack's box
            QEventLoop box;
            QTimer::singleShot(10, &box, [&] {
                waited = wait.forSeconds(0.15);
                box.quit();
            });
            box.exec();
            closed << "stack";
        }});
        QVERIFY(waited);
        QTRY_COMPARE(closed, (QStringList{"stack", "main"}));
    }

    void aStackStartsStacksOfItsOwn() {
        EventWait wait;
        std::vector<int> order;
        ProcedureStacks::runAtOnce({[&] {
            ProcedureStacks::runAtOnce({[&] {
                                            QVERIFY(wait.forSeconds(0.05));
                                            order.push_back(2);
                                        },
                                        [&] { order.push_back(1); }});
            order.push_back(3);
        }});
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
        QCOMPARE(ProcedureStacks::alive(), 0);
    }

    void closingEndsEveryStack() {
        EventWait wait;
        QTimer::singleShot(30, this, [&] { wait.setClosing(); });
        int gaveUp = 0;
        QElapsedTimer clock;
        clock.start();
        ProcedureStacks::runAtOnce({[&] { gaveUp += !wait.forSeconds(60); },
                                    [&] { gaveUp += !wait.until([] { return false; }); }});
        QCOMPARE(gaveUp, 2);
        QVERIFY(clock.elapsed() < 10'000);
        QCOMPARE(ProcedureStacks::alive(), 0);
    }

    // Started one by one, each returns at its first wait and the caller
    // goes on; they still end in deadline order, and closing drives every
    // one left to its end.
    void startedProceduresGoOnWhileTheCallerDoes() {
        EventWait wait;
        std::vector<int> order;
        std::vector<bool> ended;
        bool gaveUp = false;
        const auto tell = [&](const veskar::ProcedureEnd& end) { ended.push_back(!end.threw); };
        ProcedureStacks::start(
            [&] {
                QVERIFY(wait.forSeconds(0.2));
                order.push_back(1);
            },
            tell);
        ProcedureStacks::start(
            [&] {
                QVERIFY(wait.forSeconds(0.05));
                order.push_back(2);
            },
            tell);
        ProcedureStacks::start([&] { gaveUp = !wait.until([] { return false; }); }, tell);
        QCOMPARE(ProcedureStacks::alive(), 3);
        QVERIFY(order.empty());
        QTRY_COMPARE(order, (std::vector<int>{2, 1}));
        QCOMPARE(ProcedureStacks::alive(), 1);
        wait.setClosing();
        ProcedureStacks::finishAll();
        QCOMPARE(ProcedureStacks::alive(), 0);
        QVERIFY(gaveUp);
        QCOMPARE(ended, (std::vector<bool>{true, true, true}));
    }

    void anExceptionIsCaughtOnItsStackAndReported() {
        EventWait wait;
        bool otherEnded = false;
        QTest::ignoreMessage(QtWarningMsg, "A procedure ended with an exception: no preset");
        const auto ends = ProcedureStacks::runAtOnce({
            [&] {
                QVERIFY(wait.forSeconds(0.01));
                throw std::runtime_error("no preset");
            },
            [&] {
                QVERIFY(wait.forSeconds(0.03));
                otherEnded = true;
            },
        });
        QVERIFY(ends[0].threw);
        QCOMPARE(ends[0].failure, QStringLiteral("no preset"));
        QVERIFY(!ends[1].threw);
        QVERIFY(otherEnded);
    }

    void aWaitOnTheMainStackLetsStacksGoOn() {
        // A procedure started the usual way waits on the main stack; the
        // stacks still check their conditions while it does.
        EventWait wait;
        bool stackEnded = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(!ProcedureStacks::onProcedureStack());
            QVERIFY(wait.until([&] { return stackEnded; }));
        });
        ProcedureStacks::runAtOnce({[&] {
            QVERIFY(wait.forSeconds(0.05));
            stackEnded = true;
        }});
        QVERIFY(stackEnded);
    }
};

QTEST_GUILESS_MAIN(TestProcedureStacks)
#include "tst_procedure_stacks.moc"
