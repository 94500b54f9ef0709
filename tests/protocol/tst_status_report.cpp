/*
 * Tests the parser that turns a matrix status report into entries: crosspoints read from
 * "input>-------output" marks and gains read from "= value" marks. Each data row pairs a report
 * with the entries expected, and malformed rows show that unreadable parts are skipped while the
 * rest is kept. The expected crosspoint indices follow (output − 1) × 24 + (input − 1). A gain's
 * position is its value plus 12, and gains are numbered in the order their marks appear.
 */
#include "protocol/status_report.h"

#include <QTest>

using namespace veskar;
using Entries = std::vector<ReportEntry>;

Q_DECLARE_METATYPE(Entries)

namespace QTest {
// Lets a failed QCOMPARE print both entry lists through describe. QTest frees the qstrdup copy.
template <> char* toString(const Entries& entries) {
    return qstrdup(describe(entries).c_str());
}
} // namespace QTest

namespace {
ReportEntry xp(int k) {
    return ReportEntry::crosspoint(k);
}
ReportEntry gain(int g, int position) {
    return ReportEntry::gain(g, position);
}
} // namespace

class TestStatusReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<Entries>("expected");

        // d12 to a3 is input 12 to output 19, so (19 − 1) × 24 + 11 = 443. A gain of −3 gives
        // position 9.
        QTest::newRow("one route and one gain, 26 characters")
            << QByteArray("xd12>-------a3\r\n= -3\r\nOK\r\n") << Entries{xp(443), gain(0, 9)};
        // a5 is input 21, so (19 − 1) × 24 + 20.
        QTest::newRow("analogue one-digit input") << QByteArray("xxa5>-------a3\r\n= -3\r\nOK\r\n")
                                                  << Entries{xp(18 * 24 + 20), gain(0, 9)};
        QTest::newRow("two-digit digital output")
            << QByteArray("xd12>-------d16\r\nOK\r\n") << Entries{xp(15 * 24 + 11)};
        // Index 2 is input 3 to output 1.
        QTest::newRow("one-digit form wins over two-digit")
            << QByteArray("dd3>-------d1\r\nOK\r\n") << Entries{xp(2)};
        // A2 is read as output 2, so (2 − 1) × 24 + 0 = 24.
        QTest::newRow("upper-case A output is digital")
            << QByteArray("xxd1>-------A2\r\nOK\r\n") << Entries{xp(24)};
        QTest::newRow("no marks: nothing") << QByteArray("VESKAR24 status\r\nOK\r\n") << Entries{};
        // Each position is the value plus 12: 0 → 12, 3 → 15, −12 → 0, 12 → 24.
        QTest::newRow("gains 0, 3, -12, 12")
            << QByteArray("a= 0\r\nb= 3\r\nc= -12\r\nd= 12\r\nOK\r\n")
            << Entries{gain(0, 12), gain(1, 15), gain(2, 0), gain(3, 24)};
        QTest::newRow("-13 selects nothing")
            << QByteArray("a= -13\r\nOK\r\n") << Entries{gain(0, -1)};
        // 0.5 and 1.5 land on 12 and 14, so both halves round to the even position.
        QTest::newRow("fraction, half to even")
            << QByteArray("a= 0.5\r\nb= 1.5\r\nOK\r\n") << Entries{gain(0, 12), gain(1, 14)};
        QTest::newRow("= right after = is not a mark")
            << QByteArray("a==0\r\nb= 1\r\nOK\r\n") << Entries{gain(0, 12), gain(1, 13)};
        QTest::newRow("spaces inside a value") << QByteArray("a= - 3\r\nb= + 5\r\nc=  -3\r\nOK\r\n")
                                               << Entries{gain(0, 9), gain(1, 17), gain(2, 9)};
        QTest::newRow("value of three characters")
            << QByteArray("a= -10xyz\r\nOK\r\n") << Entries{gain(0, 2)};

        // A malformed report skips what it cannot read and keeps the rest.
        QTest::newRow("> at position 1") << QByteArray(">-------d1\r\nOK\r\n") << Entries{};
        QTest::newRow("> with too little after it") << QByteArray("xd1>\r\nOK\r\n") << Entries{};
        QTest::newRow("> near the end of the text") << QByteArray("xxd1>--OK\r\n") << Entries{};
        // The first line is skipped. The second gives input 2 to output 1, which is index 1.
        QTest::newRow("input not a digit")
            << QByteArray("xdx>-------d1\r\nxd2>-------d1\r\nOK\r\n") << Entries{xp(1)};
        QTest::newRow("two-digit input with a non-digit")
            << QByteArray("d1x>-------d1\r\nOK\r\n") << Entries{};
        QTest::newRow("output not a digit") << QByteArray("xxd1>-------dx\r\nOK\r\n") << Entries{};
        QTest::newRow("input matches neither form, no carry-over")
            << QByteArray("xxd2>-------d1\r\nxxD3>-------d1\r\nOK\r\n") << Entries{xp(1)};
        QTest::newRow("input 0") << QByteArray("xxd0>-------d1\r\nOK\r\n") << Entries{};
        QTest::newRow("input 99") << QByteArray("xd99>-------d1\r\nOK\r\n") << Entries{};
        QTest::newRow("output 99") << QByteArray("xxd1>-------d99\r\nOK\r\n") << Entries{};
        QTest::newRow("analogue output past 24")
            << QByteArray("xxd1>-------a9\r\nOK\r\n") << Entries{};
        // The out-of-range gain still takes number 0, so the next gain is number 1.
        QTest::newRow("gain 13 is past the list")
            << QByteArray("a= 13\r\nb= 1\r\nOK\r\n") << Entries{gain(1, 13)};
        QTest::newRow("gain -14 is past the list") << QByteArray("a= -14\r\nOK\r\n") << Entries{};
        QTest::newRow("huge gain") << QByteArray("a= 1e999\r\nOK\r\n") << Entries{gain(0, 13)};
        // A mark with no value after it reads as 0, which is position 12.
        QTest::newRow("= at the very end") << QByteArray("=OK\r\n") << Entries{gain(0, 12)};
    }
    void parse() {
        QFETCH(QByteArray, report);
        QFETCH(Entries, expected);
        QCOMPARE(ParseStatusReport(report.toStdString()), expected);
    }

    // Every line reads as 1, so each kept gain sits at position 13 and the last kept one is number
    // 47.
    void moreThan48GainsKeepsTheFirst48() {
        std::string report;
        for (int i = 0; i < 60; ++i)
            report += "g= 1\r\n";
        report += "OK\r\n";
        const Entries entries = ParseStatusReport(report);
        QCOMPARE(entries.size(), std::size_t{48});
        QCOMPARE(entries.back(), gain(47, 13));
    }

    void tinyTextsReadNothingOutside() {
        // At most one entry, because a lone "=" can still yield one gain.
        for (const char* text : {"", "O", "OK", "OK\r", "OK\r\n", ">", "=", "d>=\r\n", "=\r\n"})
            QVERIFY(ParseStatusReport(text).size() <= 1);
    }
};

QTEST_APPLESS_MAIN(TestStatusReport)
#include "tst_status_report.moc"
