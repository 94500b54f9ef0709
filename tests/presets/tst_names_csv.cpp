/*
 * Tests the channel-names CSV format. namesToCsv writes a header line and then one CRLF-ended row
 * per channel with kind, channel number, token and name; readNamesCsv turns such bytes back into
 * names keyed by channel index; and namesCsvRefusal gives the text for a refused read. The tests
 * check the exported layout row by row, a round trip of names that need quoting, a table of files
 * that must be accepted, including partial files, LF endings, a byte-order mark and loose header
 * spelling, and a table of files that must be refused, each with its exact message and line
 * number.
 */
#include "presets/names_csv.h"

#include <QTest>

using namespace veskar;

namespace {

// Puts the expected header and a CRLF before the given rows.
QByteArray withHeader(const QByteArray& rows) {
    return QByteArray(NamesCsvHeader) + "\r\n" + rows;
}

} // namespace

class TestNamesCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exportsEveryChannelInOrder();
    void roundTripsAwkwardNames();
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
};

// Rows 1 to 24 are inputs 1 to 24 and rows 25 to 48 are outputs 1 to 24; within each side, tokens
// d1 to d16 come before a1 to a8.
void TestNamesCsv::exportsEveryChannelInOrder() {
    std::array<QString, NameCount> names;
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    // Index 11 is input 12, which lands on row 12 because the header takes row 0.
    names[11] = QStringLiteral("Vox Lead");
    const QList<QByteArray> lines = namesToCsv(names).split('\n');
    QCOMPARE(lines.size(), 1 + NameCount + 1); // the last line end leaves an empty piece
    QCOMPARE(lines[0], QByteArray("kind,channel,token,name\r"));
    QCOMPARE(lines[12], QByteArray("input,12,d12,Vox Lead\r"));
    QCOMPARE(lines[17], QByteArray("input,17,a1,Analogue 1\r"));
    QCOMPARE(lines[25], QByteArray("output,1,d1,Dante 1\r"));
    QCOMPARE(lines[48], QByteArray("output,24,a8,Analogue 8\r"));
    QVERIFY(lines[49].isEmpty());
}

void TestNamesCsv::roundTripsAwkwardNames() {
    std::array<QString, NameCount> names;
    // Seven awkward shapes cycle over the channels, each with the suffix n % 3 added; the suffix
    // turns even the empty QString into "0", "1" or "2", so names[5] is cleared afterwards to
    // carry one truly empty name.
    const QStringList awkward = {QStringLiteral("Kick, in"),
                                 QStringLiteral("12\" Wedge"),
                                 QStringLiteral(" padded "),
                                 QStringLiteral("Überraschung ♪"),
                                 QString(),
                                 QStringLiteral("\"\""),
                                 QStringLiteral("a,\"b\",c")};
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = awkward[n % awkward.size()] + QString::number(n % 3);
    names[5].clear();
    const NamesCsvRead read = readNamesCsv(namesToCsv(names));
    // The read converts to true only on success, and on failure the refusal text becomes the
    // failure message.
    QVERIFY2(read, qPrintable(namesCsvRefusal(read)));
    // A full export must give back a name for every channel.
    QCOMPARE(read.names->size(), std::size_t(NameCount));
    for (int n = 0; n < NameCount; ++n)
        QCOMPARE(read.names->at(n), names[static_cast<std::size_t>(n)]);
}

// `index` is the zero-based channel index to look up, or -1 for no lookup; `count` is how many
// names the read returns, because only the rows present are returned.
void TestNamesCsv::reads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::newRow("one row, CR LF")
        << withHeader("input,12,d12,Vox Lead\r\n") << 11 << QStringLiteral("Vox Lead") << 1;
    // Output 3 is index 26, since outputs follow the 24 inputs; the last row needs no line end.
    QTest::newRow("LF alone, no last line end")
        << QByteArray("kind,channel,token,name\noutput,3,d3,Wedge 3") << 26
        << QStringLiteral("Wedge 3") << 1;
    // The byte-order mark is skipped before the header is matched; output 24 is index 47.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + withHeader("output,24,a8,Fill\r\n") << 47
                                     << QStringLiteral("Fill") << 1;
    // Inside quotes, a comma is text and a doubled quote stands for one quote.
    QTest::newRow("quoted comma and quotes") << withHeader("input,1,d1,\"Kick, \"\"in\"\"\"\r\n")
                                             << 0 << QStringLiteral("Kick, \"in\"") << 1;
    QTest::newRow("quoted empty name") << withHeader("input,2,d2,\"\"\r\n") << 1 << QString() << 1;
    // The header matches regardless of case, fields are trimmed, and an empty token is accepted;
    // input 17 is index 16.
    QTest::newRow("no token, spaces and case")
        << QByteArray("Kind, Channel ,TOKEN,Name\r\n INPUT , 17 ,,Piano L\r\n") << 16
        << QStringLiteral("Piano L") << 1;
    QTest::newRow("token in capitals")
        << withHeader("output,18,A2,Sub\r\n") << 41 << QStringLiteral("Sub") << 1;
    // Empty lines are skipped, so only two names are read; output 4 is index 27.
    QTest::newRow("blank lines skipped")
        << withHeader("\r\ninput,4,d4,Tom\r\n\r\noutput,4,d4,Side\r\n\r\n") << 27
        << QStringLiteral("Side") << 2;
    // A header with no rows reads as success with zero names.
    QTest::newRow("header alone changes nothing") << withHeader("") << -1 << QString() << 0;
}

void TestNamesCsv::reads() {
    QFETCH(QByteArray, file);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, count);
    const NamesCsvRead read = readNamesCsv(file);
    QVERIFY2(read, qPrintable(namesCsvRefusal(read)));
    QCOMPARE(int(read.names->size()), count);
    if (index >= 0)
        QCOMPARE(read.names->at(index), name);
}

void TestNamesCsv::refuses_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal");
    const QByteArray good = "input,1,d1,Kick\r\n";
    // Each side has 24 channels, so 25 is refused even though its row looks well formed.
    QTest::newRow("channel 25") << withHeader(good + "input,25,a9,Extra\r\n")
                                << QStringLiteral("Line 3: unknown channel \"25\"");
    QTest::newRow("channel not a number")
        << withHeader("output,x,d1,Wedge\r\n") << QStringLiteral("Line 2: unknown channel \"x\"");
    QTest::newRow("unknown kind") << withHeader("aux,1,d1,Wedge\r\n")
                                  << QStringLiteral(
                                         "Line 2: unknown kind \"aux\", not input or output");
    // The token must be the one that belongs to the channel, here d3 for input 3.
    QTest::newRow("token of another channel")
        << withHeader("input,3,a3,Snare\r\n")
        << QStringLiteral("Line 2: input 3 is d3, not \"a3\"");
    QTest::newRow("a channel twice")
        << withHeader(good + "output,1,d1,Wedge\r\ninput,1,d1,Kick In\r\n")
        << QStringLiteral("Line 4: input 1 is named twice (line 2 too)");
    QTest::newRow("a tab in a name")
        << withHeader(good + "input,2,d2,Snare\tTop\r\n")
        << QStringLiteral("Line 3: the name of input 2 holds a control character");
    // A quoted line break counts as a control character and is reported at the line where the row
    // starts.
    QTest::newRow("a line break in a quoted name")
        << withHeader("input,2,d2,\"Snare\r\nTop\"\r\n")
        << QStringLiteral("Line 2: the name of input 2 holds a control character");
    // One character over ChannelNameLimit; the message gives the limit in words.
    QTest::newRow("a name too long")
        << withHeader("output,5,d5," + QByteArray(ChannelNameLimit + 1, 'x') + "\r\n")
        << QStringLiteral("Line 2: the name of output 5 is longer than 255 characters");
    QTest::newRow("a comma unquoted") << withHeader("input,2,d2,Snare, Top\r\n")
                                      << QStringLiteral("Line 2: expected 4 fields, found 5");
    // good.left(10) is "input,1,d1", which makes a row of three fields.
    QTest::newRow("three fields") << withHeader(good + good.left(10) + "\r\n")
                                  << QStringLiteral("Line 3: expected 4 fields, found 3");
    // The doubled quote after "a" is an escaped quote, so the field runs on through both line ends
    // to the end of the file without closing.
    QTest::newRow("quote left open after a multi-line field")
        << withHeader("input,2,d2,\"a\"\"\r\nb\r\n")
        << QStringLiteral("Line 2: a quoted field is not closed");
    QTest::newRow("text after a closing quote") << withHeader("input,2,d2,\"Snare\" Top\r\n")
                                                << QStringLiteral("Line 2: text after a quoted "
                                                                  "field's closing quote");
    QTest::newRow("a quote inside a field") << withHeader("input,2,d2,12\" Snare\r\n")
                                            << QStringLiteral("Line 2: a quote inside a field "
                                                              "that does not start with one");
    QTest::newRow("no header") << good
                               << QStringLiteral("Line 1: the first line must be "
                                                 "\"kind,channel,token,name\"");
    // A file that holds only a line end counts as empty, not as a missing header.
    QTest::newRow("empty file") << QByteArray("\r\n") << QStringLiteral("the file is empty");
    // A lone high byte followed by CR is not valid UTF-8, so the whole file is refused without a
    // line number.
    QTest::newRow("not UTF-8") << withHeader("input,1,d1,Caf\xE9\r\n")
                               << QStringLiteral("the file is not UTF-8 text");
    // Blank lines are otherwise skipped, so this refusal can only come from the size, which must
    // be checked before any row is read.
    QTest::newRow("too large") << withHeader(QByteArray(NamesCsvByteLimit, '\n'))
                               << QStringLiteral("the file is larger than 256 KiB");
}

// The read must fail, and its refusal text must match exactly.
void TestNamesCsv::refuses() {
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    const NamesCsvRead read = readNamesCsv(file);
    QVERIFY(!read);
    QCOMPARE(namesCsvRefusal(read), refusal);
}

QTEST_APPLESS_MAIN(TestNamesCsv)
#include "tst_names_csv.moc"
