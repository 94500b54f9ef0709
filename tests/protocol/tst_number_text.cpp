/*
 * Checks three number helpers. numberToText puts a space where a minus sign would go.
 * readLeadingNumber reads the number a text starts with, ignoring what follows, and gives 0 when
 * there is none. roundHalfEven rounds ties to the even integer and gives an empty optional when
 * the result falls outside the given bounds or the input is not a number.
 */
#include "protocol/number_text.h"

#include <QTest>

#include <limits>

using namespace veskar;

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberToText_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // The space in the sign position gives " 5" and "-1" the same width.
        QTest::newRow("zero") << 0 << " 0";
        QTest::newRow("five") << 5 << " 5";
        QTest::newRow("twelve") << 12 << " 12";
        QTest::newRow("minus one") << -1 << "-1";
    }
    void numberToText() {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(veskar::numberToText(value)), text);
    }

    void readLeadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("bare") << "1" << 1.0;
        QTest::newRow("plus") << "+1" << 1.0;
        // Leading spaces are skipped and a fraction is read, as " 1.0" gives 1.0.
        QTest::newRow("fraction") << " 1.0" << 1.0;
        QTest::newRow("trailing space") << " 1 " << 1.0;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("tail ignored") << " 7abc" << 7.0;
        // Text with no leading number reads as 0.0, the same result as "0".
        QTest::newRow("letters") << "x" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("half") << "2.5" << 2.5;
        QTest::newRow("point first") << ".5" << 0.5;
    }
    void readLeadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(veskar::readLeadingNumber(text.toStdString()), value);
    }

    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // A tie goes to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2, and −0.5 to 0.
        QTest::newRow("0.5 to 0") << 0.5 << 0;
        QTest::newRow("1.5 to 2") << 1.5 << 2;
        QTest::newRow("2.5 to 2") << 2.5 << 2;
        QTest::newRow("-0.5 to 0") << -0.5 << 0;
        QTest::newRow("-1.5 to -2") << -1.5 << -2;
        QTest::newRow("2.4 to 2") << 2.4 << 2;
        QTest::newRow("2.6 to 3") << 2.6 << 3;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(int, rounded);
        // A refused rounding gives −999, which fails against every expected value.
        QCOMPARE(veskar::roundHalfEven(value, -100, 100).value_or(-999), rounded);
    }

    void roundHalfEvenRefusesOutOfRange() {
        QVERIFY(!veskar::roundHalfEven(1e300, -32768, 32767));
        // The bound applies after rounding: 32767.6 rounds to 32768, above 32767, and is refused,
        // while 32767.4 rounds to 32767 and passes.
        QVERIFY(!veskar::roundHalfEven(32767.6, -32768, 32767));
        QVERIFY(!veskar::roundHalfEven(std::numeric_limits<double>::quiet_NaN(), 0, 1));
        QCOMPARE(veskar::roundHalfEven(32767.4, -32768, 32767).value_or(0), 32767);
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
