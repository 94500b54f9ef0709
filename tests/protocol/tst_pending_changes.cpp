/*
 * Checks PendingChanges, which marks a control pending when its command is sent and clears it when
 * the device's answers, counted in send order, reach that command's latest send. sent queues an
 * item, with NoItem for commands that change no control such as the handshake. answered consumes
 * that many queued sends. unsent marks a change that went nowhere, so only confirmAll clears it.
 * dropInFlight empties the queue on a lost link but keeps the marks. onChange is told of each mark
 * and clear.
 */
#include "protocol/pending_changes.h"

#include <QTest>

using namespace veskar;

namespace {
// One item number each for two crosspoints and a gain, used throughout.
constexpr int X = PendingChanges::crosspointItem(30);
constexpr int Y = PendingChanges::crosspointItem(31);
constexpr int G = PendingChanges::gainItem(5);
} // namespace

class TestPendingChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersConfirmInSendOrder() {
        PendingChanges p;
        QList<QPair<int, bool>> told;
        p.onChange = [&](int item, bool pending) { told.append({item, pending}); };
        // The handshake takes a place in the queue so the answers that follow line up with X and
        // G.
        p.sent(PendingChanges::NoItem); // "ackon"
        p.sent(X);
        p.sent(G);
        QVERIFY(p.isPending(X) && p.isPending(G));
        QCOMPARE(p.pendingCount(), std::size_t{2});
        p.answered(1); // the handshake's
        QVERIFY(p.isPending(X));
        p.answered(1);
        QVERIFY(!p.isPending(X));
        QVERIFY(p.isPending(G));
        // Answers beyond the queued sends are ignored.
        p.answered(5); // more answers than commands confirm nothing more
        QVERIFY(!p.isPending(G));
        QCOMPARE(told, (QList<QPair<int, bool>>{{X, true}, {G, true}, {X, false}, {G, false}}));
    }

    void onlyTheLatestChangeOfAControlIsConfirmed() {
        PendingChanges p;
        // With X sent twice, the first answer belongs to the older send and leaves X pending until
        // the answer for its latest send.
        p.sent(X); // on
        p.sent(X); // off again before the first answer
        p.answered(1);
        QVERIFY(p.isPending(X));
        p.answered(1);
        QVERIFY(!p.isPending(X));
    }

    void unsentWaitsForAReport() {
        PendingChanges p;
        p.sent(X);
        // After unsent, the answer for the earlier send no longer clears X.
        p.unsent(X); // changed again while the link was down
        p.unsent(Y);
        p.answered(1);
        QVERIFY(p.isPending(X));
        QCOMPARE(p.pendingCount(), std::size_t{2});
        p.confirmAll();
        QVERIFY(!p.isPending(X) && !p.isPending(Y));
        QVERIFY(!p.anyPending());
        QCOMPARE(p.pendingCount(), std::size_t{0});
    }

    void lossKeepsWhatWasInFlight() {
        PendingChanges p;
        p.sent(X);
        // With the queue emptied, the new link's handshake answer must not be counted against X.
        p.dropInFlight();
        QCOMPARE(p.inFlight(), std::size_t{0});
        p.sent(PendingChanges::NoItem); // the next link's handshake
        p.answered(1);
        QVERIFY(p.isPending(X));
    }

    void answerInFlightAcrossAReportConfirmsNoLaterChange() {
        PendingChanges p;
        p.sent(X);
        // The report clears X, and the later unsent marks it again. The old answer must then clear
        // nothing.
        p.confirmAll(); // the report came first
        p.unsent(X);    // then a change that went nowhere
        p.answered(1);  // the old answer
        QVERIFY(p.isPending(X));
    }

    void aFullRingStaysInStep() {
        PendingChanges p;
        // After 5000 queued sends, the 5001st answer must still be matched to Y.
        for (int i = 0; i < 5000; ++i)
            p.sent(PendingChanges::NoItem);
        p.sent(Y);
        p.answered(5000);
        QVERIFY(p.isPending(Y));
        p.answered(1);
        QVERIFY(!p.isPending(Y));
    }
};

QTEST_APPLESS_MAIN(TestPendingChanges)
#include "tst_pending_changes.moc"
