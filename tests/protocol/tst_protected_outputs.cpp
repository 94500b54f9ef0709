/*
 * Checks ProtectedOutputs, the set of outputs whose routes and gains must not change. It reads the
 * set from the settings text and writes it back, maps it onto control indices (crosspoints first,
 * then gains offset by CrosspointCount), and decides through keepsChange whether a given change to
 * a control is held back.
 */
#include "protocol/protected_outputs.h"

#include <QTest>

using namespace veskar;

class TestProtectedOutputs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the settings file holds, read back; junk never protects anything.
    void readsItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("three") << "3 17 24"
                               << "3 17 24";
        // Commas separate like spaces, duplicates collapse and the read-back is sorted, so "24,3,
        // 3" gives "3 24".
        QTest::newRow("commas and order") << "24,3, 3"
                                          << "3 24";
        // Among these values only 1 to 24 are accepted; 0, 25, negatives and large numbers are all
        // dropped.
        QTest::newRow("out of range") << "0 25 -3 999999"
                                      << "";
        // A token mixing letters and digits is dropped whole rather than read for its digits, so
        // only the bare "7" survives.
        QTest::newRow("words") << "a3 x 5y 7"
                               << "7";
    }
    void readsItsText() {
        QFETCH(QString, text);
        QFETCH(QString, read);
        // Parses the text with fromText and prints it back with text(), so each row tests a full
        // round trip.
        QCOMPARE(QString::fromStdString(ProtectedOutputs::fromText(text.toStdString()).text()),
                 read);
    }

    void coversAnOutputsRowAndGainOnly() {
        ProtectedOutputs outputs;
        outputs.set(19, true); // A3
        // The second argument of crosspointIndex is the output, so input 12 routed to 19 is
        // covered but the mirrored index is not.
        QVERIFY(outputs.covers(crosspointIndex(12, 19)));
        QVERIFY(!outputs.covers(crosspointIndex(19, 12)));
        // A gain's control index is CrosspointCount plus its selector; only output 19's own gain
        // is covered, not input 19's.
        QVERIFY(outputs.covers(CrosspointCount + gainSelector(Side::Output, 19)));
        QVERIFY(!outputs.covers(CrosspointCount + gainSelector(Side::Input, 19)));
        // Indices below zero or past the last gain belong to no control and are never covered.
        QVERIFY(!outputs.covers(-1));
        QVERIFY(!outputs.covers(CrosspointCount + GainCount));
        outputs.set(19, false);
        QVERIFY(!outputs.any());
    }

    // An input gain is kept only when it rises into a protected output, a
    // route from it to one being on before or after.
    void keepsAnInputRisingIntoAProtectedOutput_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("routedBefore");
        QTest::addColumn<bool>("routedAfter");
        QTest::addColumn<bool>("kept");
        QTest::newRow("rises, routed") << 12 << 0 << true << true << true;
        QTest::newRow("rises, routed only after") << 12 << 11 << false << true << true;
        QTest::newRow("rises, routed only before") << 12 << 11 << true << false << true;
        QTest::newRow("rises, not routed") << 12 << 0 << false << false << false;
        QTest::newRow("falls, routed") << 0 << 12 << true << true << false;
        QTest::newRow("unchanged") << 5 << 5 << true << true << false;
        QTest::newRow("from no entry, routed") << -1 << 24 << true << true << true;
    }
    void keepsAnInputRisingIntoAProtectedOutput() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, routedBefore);
        QFETCH(bool, routedAfter);
        QFETCH(bool, kept);
        ProtectedOutputs outputs;
        outputs.set(19, true); // A3
        MatrixSetting before;
        MatrixSetting after;
        before.crosspoints[crosspointIndex(5, 19)] = routedBefore ? 1 : 0;
        after.crosspoints[crosspointIndex(5, 19)] = routedAfter ? 1 : 0;
        // Input 5 also feeds the free output 20, so only its route to 19 decides; rows without
        // that route still give false.
        before.crosspoints[crosspointIndex(5, 20)] = 1; // a free output fed too
        const int input = CrosspointCount + gainSelector(Side::Input, 5);
        QCOMPARE(outputs.keepsChange(input, from, to, before, after), kept);
        // The output's own gain and row are kept whatever they do; another
        // input is free.
        QVERIFY(outputs.keepsChange(CrosspointCount + gainSelector(Side::Output, 19), 12, 24,
                                    before, after));
        // A crosspoint in the protected output's row is kept even when from and to are both 0.
        QVERIFY(outputs.keepsChange(crosspointIndex(5, 19), 0, 0, before, after));
        // Input 6 feeds no protected output, so its rise from 12 to 0 is free.
        QVERIFY(!outputs.keepsChange(CrosspointCount + gainSelector(Side::Input, 6), 12, 0, before,
                                     after));
    }
};

QTEST_APPLESS_MAIN(TestProtectedOutputs)
#include "tst_protected_outputs.moc"
