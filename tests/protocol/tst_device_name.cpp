/*
 * Checks isDeviceName against names that must pass or fail: up to 16 ASCII letters, digits, "-"
 * and "_", not led by "-" or "_", and not an address word in any letter case. Then it checks that
 * sameDeviceName ignores case only.
 */
#include "protocol/device_name.h"

#include <QTest>

using namespace veskar;

class TestDeviceName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What may travel in a remote address and a file name, and what may not.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("word") << "Stage" << true;
        QTest::newRow("digits and marks") << "FOH-2_b" << true;
        QTest::newRow("one digit") << "2" << true;
        // Sixteen characters pass and seventeen fail, so 16 is the upper bound.
        QTest::newRow("sixteen") << QString(16, u'x') << true;
        QTest::newRow("seventeen") << QString(17, u'x') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading dash") << "-Stage" << false;
        QTest::newRow("leading underscore") << "_Stage" << false;
        QTest::newRow("space") << "Front House" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("dot") << "a.vsk" << false;
        QTest::newRow("pattern") << "St*" << false;
        QTest::newRow("non-ASCII") << QStringLiteral("B\u00fchne") << false;
        QTest::newRow("control") << "a\tb" << false;
        // Address words are refused in any case. "routes" passes, because only a whole word
        // matches.
        QTest::newRow("address word") << "route" << false;
        QTest::newRow("address word in capitals") << "SCENE" << false;
        QTest::newRow("address word mixed case") << "Connected" << false;
        QTest::newRow("longer than a word") << "routes" << true;
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isDeviceName(name.toStdString()), valid);
    }

    void sameNameIgnoresCase() {
        QVERIFY(sameDeviceName("Stage", "sTAGE"));
        QVERIFY(!sameDeviceName("Stage", "Stage2"));
        // "-" and "_" are not treated as the same character.
        QVERIFY(!sameDeviceName("A-1", "A_1"));
        QVERIFY(isAddressWord("Unsubscribe"));
        QVERIFY(!isAddressWord("Stage"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceName)
#include "tst_device_name.moc"
