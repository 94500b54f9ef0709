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
        QTest::newRow("commas and order") << "24,3, 3"
                                          << "3 24";
        QTest::newRow("out of range") << "0 25 -3 999999"
                                      << "";
        QTest::newRow("words") << "a3 x 5y 7"
                               << "7";
    }
    void readsItsText() {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QCOMPARE(QString::fromStdString(ProtectedOutputs::fromText(text.toStdString()).text()),
                 read);
    }

    void coversAnOutputsRowAndGainOnly() {
        ProtectedOutputs outputs;
        outputs.set(19, true); // A3
        QVERIFY(outputs.covers(crosspointIndex(12, 19)));
        QVERIFY(!outputs.covers(crosspointIndex(19, 12)));
        QVERIFY(outputs.covers(CrosspointCount + gainSelector(Side::Output, 19)));
        QVERIFY(!outputs.covers(CrosspointCount + gainSelector(Side::Input, 19)));
        QVERIFY(!outputs.covers(-1));
        QVERIFY(!outputs.covers(CrosspointCount + GainCount));
        outputs.set(19, false);
        QVERIFY(!outputs.any());
    }
};

QTEST_APPLESS_MAIN(TestProtectedOutputs)
#include "tst_protected_outputs.moc"
