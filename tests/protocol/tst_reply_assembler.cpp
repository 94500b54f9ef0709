/*
 * Checks ReplyAssembler, which takes device bytes in arbitrary pieces and hands back each finished
 * reply, classed as a bare answer, a report holding entries, text without entries, or an overflow.
 * The helpers turn each reply into one letter, so a row can state the expected sequence for any
 * cut of the input. Further tests check that a report's text and entries do not depend on where it
 * was cut, that clear drops held bytes, and that an endless flood is cut at Limit and then
 * skipped.
 */
#include "protocol/reply_assembler.h"

#include <QTest>

using namespace veskar;

namespace {

// One letter per reply: A answer, R report, N text that is no report, O overflow.
QString kinds(const std::vector<Reply>& replies) {
    QString text;
    for (const Reply& reply : replies) {
        switch (reply.kind) {
        case Reply::Kind::Answer:
            text += u'A';
            break;
        case Reply::Kind::Report:
            text += u'R';
            break;
        case Reply::Kind::NotReport:
            text += u'N';
            break;
        case Reply::Kind::Overflow:
            text += u'O';
            break;
        }
    }
    return text;
}

// Appends each piece in order and joins the letters of every reply it yields; when all is given,
// it also collects the replies so their text and entries can be compared.
QString feed(ReplyAssembler& assembler, const QByteArrayList& pieces,
             std::vector<Reply>* all = nullptr) {
    QString out;
    for (const QByteArray& piece : pieces) {
        auto replies = assembler.append(piece.toStdString());
        out += kinds(replies);
        if (all)
            all->insert(all->end(), replies.begin(), replies.end());
    }
    return out;
}

// A header line, two entry lines and the closing OK, each ended by CR LF.
const QByteArray Report = "VESKAR24 status\r\n d12>  to   a3\r\nin  d1 gain= -3\r\nOK\r\n";

} // namespace

class TestReplyAssembler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row: the pieces as they arrive, and the replies they make, in order.
    void replies_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole answer") << QByteArrayList{"OK\r\n"} << "A";
        QTest::newRow("split O | K CR LF") << QByteArrayList{"O", "K\r\n"} << "A";
        QTest::newRow("split OK | CR LF") << QByteArrayList{"OK", "\r\n"} << "A";
        QTest::newRow("byte by byte") << QByteArrayList{"O", "K", "\r", "\n"} << "A";
        // Without its line end, OK is only held, so no reply is given yet.
        QTest::newRow("half an answer") << QByteArrayList{"OK"} << "";
        QTest::newRow("two answers in one piece") << QByteArrayList{"OK\r\nOK\r\n"} << "AA";
        QTest::newRow("two answers after line ends")
            << QByteArrayList{"\r\nOK\r\n\r\nOK\r\n"} << "AA";
        QTest::newRow("three answers, split oddly")
            << QByteArrayList{"OK\r\nO", "K\r\nOK\r", "\n"} << "AAA";
        // Lone CRs, lone LFs and lines of spaces are skipped as empty and make no reply.
        QTest::newRow("lone CR, lone LF, spaces")
            << QByteArrayList{"\r", "\n  \r\n", "OK\r\n"} << "A";
        QTest::newRow("line ends alone") << QByteArrayList{"\r\n\r\n"} << "";
        QTest::newRow("report") << QByteArrayList{Report} << "R";
        QTest::newRow("report then answer, one piece") << QByteArrayList{Report + "OK\r\n"} << "RA";
        QTest::newRow("answer then report, one piece") << QByteArrayList{"OK\r\n" + Report} << "AR";
        QTest::newRow("answers around a report")
            << QByteArrayList{"OK\r\nOK\r\n" + Report + "OK\r\n"} << "AARA";
        QTest::newRow("report still coming") << QByteArrayList{"VESKAR24 status\r\nOK"} << "";
        // Only a line that is OK alone closes a reply, so the first line joins the report instead
        // of ending it.
        QTest::newRow("OK inside a name") << QByteArrayList{"OK in OK= 2\r\nOK\r\n"} << "R";
        QTest::newRow("text without an entry, then OK")
            << QByteArrayList{"VESKAR24 status\r\n", "OK\r\n"} << "N";
        // An OK that does not start its line closes nothing, so these bytes give no reply; the
        // next row shows the same when the text arrives in a separate piece.
        QTest::newRow("garbage that ends in OK") << QByteArrayList{">=>OK\r\n"} << "";
        QTest::newRow("four letters starting OK") << QByteArrayList{"OKxy\r\nOK\r\n"} << "N";
        QTest::newRow("text joined to an answer") << QByteArrayList{"xy", "OK\r\n"} << "";
        // Here the CR ends "xy" as its own line, so the OK stands alone and closes a reply whose
        // text holds no entry.
        QTest::newRow("a line left before an answer") << QByteArrayList{"xy\r", "OK\r\n"} << "N";
    }
    void replies() {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QString, expected);
        ReplyAssembler assembler;
        QCOMPARE(feed(assembler, pieces), expected);
    }

    // However the report is cut, it is one report, whole, and the answer after
    // it is one answer.
    void reportSplitAtEveryByte() {
        // Each cut from 1 to size-1 must give the same report as the unsplit one, plus one answer,
        // and must leave nothing buffered.
        const QByteArray all = Report + "OK\r\n";
        ReplyAssembler whole;
        const auto expected = whole.append(Report.toStdString());
        QCOMPARE(expected.size(), std::size_t{1});
        for (qsizetype cut = 1; cut < all.size(); ++cut) {
            ReplyAssembler assembler;
            std::vector<Reply> replies;
            QCOMPARE(feed(assembler, {all.left(cut), all.mid(cut)}, &replies),
                     QStringLiteral("RA"));
            QCOMPARE(replies[0].text, expected[0].text);
            QCOMPARE(replies[0].entries, expected[0].entries);
            QVERIFY(assembler.empty());
        }
    }

    void reportTextIsTheLinesWithTheirEnds() {
        ReplyAssembler assembler;
        // The leading CR LF is skipped, and a lone LF and a lone CR each end a line; the expected
        // text shows every line stored with CR LF.
        const auto replies = assembler.append("\r\nx\n d12>  to   a3\r\n= -3\rOK\r\n");
        QCOMPARE(replies.size(), std::size_t{1});
        QCOMPARE(replies[0].text, std::string("x\r\n d12>  to   a3\r\n= -3\r\nOK\r\n"));
        QCOMPARE(replies[0].entries,
                 (std::vector<ReportEntry>{ReportEntry::crosspoint(443), ReportEntry::gain(0, 9)}));
    }

    void clearingStartsAfresh() {
        ReplyAssembler assembler;
        // Bytes without a line end stay buffered until clear.
        QCOMPARE(kinds(assembler.append("junk")), QString());
        QVERIFY(!assembler.empty());
        assembler.clear();
        QVERIFY(assembler.empty());
        QCOMPARE(kinds(assembler.append("OK\r\n")), QStringLiteral("A"));
    }

    // A flood without an end is cut, and nothing of it is read as a report:
    // everything up to the next "OK" line is dropped.
    void floodWithoutAnEndIsCut() {
        ReplyAssembler assembler;
        // Each chunk is 65,522 'x' plus the 15-byte entry line, 65,537 bytes in all, so the buffer
        // fills with lines that look like entries.
        const std::string chunk = std::string(64 * 1024 - 14, 'x') + " d12>  to   a3\n";
        QString out;
        std::size_t sent = 0;
        // Keeps feeding until some reply appears or twice Limit is sent; the overflow must come
        // after more than Limit bytes but within one chunk of it.
        while (out.isEmpty() && sent < 2 * ReplyAssembler::Limit) {
            out = kinds(assembler.append(chunk));
            sent += chunk.size();
        }
        QCOMPARE(out, QStringLiteral("O"));
        QVERIFY(sent > ReplyAssembler::Limit);
        QVERIFY(sent <= ReplyAssembler::Limit + chunk.size());
        QVERIFY(assembler.size() <= ReplyAssembler::Limit);
        // After an overflow, bytes are dropped up to the next OK line, so even entry lines give
        // nothing.
        QCOMPARE(kinds(assembler.append(chunk + chunk)), QString());
        QCOMPARE(kinds(assembler.append(std::string(3 * 1024 * 1024, 'y'))), QString());
        // While dropping, only a short tail stays buffered, even after 3 MiB without a line end.
        QVERIFY(assembler.size() < 8);
        // The LF ends the dropped line; the first OK closes the dropped run as text without a
        // report, and the second is an ordinary answer.
        QCOMPARE(kinds(assembler.append("\nOK\r\nOK\r\n")), QStringLiteral("NA"));
        QVERIFY(assembler.empty());
    }
};

QTEST_APPLESS_MAIN(TestReplyAssembler)
#include "tst_reply_assembler.moc"
