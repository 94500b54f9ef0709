#include "protocol/reply_assembler.h"

#include <QTest>

using namespace veskar;
using Outcome = ReplyAssembler::Outcome;

Q_DECLARE_METATYPE(Outcome)

class TestReplyAssembler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row: the pieces as they arrive, and the outcome after the last one.
    void outcome_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<Outcome>("expected");
        QTest::newRow("whole answer") << QByteArrayList{"OK\r\n"} << Outcome::Acknowledgement;
        QTest::newRow("split OK + CRLF")
            << QByteArrayList{"OK", "\r\n"} << Outcome::Acknowledgement;
        QTest::newRow("byte by byte")
            << QByteArrayList{"O", "K", "\r", "\n"} << Outcome::Acknowledgement;
        QTest::newRow("any four starting OK") << QByteArrayList{"OKxy"} << Outcome::Acknowledgement;
        QTest::newRow("half an answer") << QByteArrayList{"OK"} << Outcome::Pending;
        QTest::newRow("two answers in one piece")
            << QByteArrayList{"OK\r\nOK\r\n"} << Outcome::Acknowledgement;
        QTest::newRow("three answers, split oddly")
            << QByteArrayList{"OK\r\nO", "K\r\nOK\r", "\n"} << Outcome::Acknowledgement;
        QTest::newRow("text left before an answer")
            << QByteArrayList{"xy", "OK\r\n"} << Outcome::Report;
        QTest::newRow("answer after a stray answer-like text")
            << QByteArrayList{"OKxy", "OK\r\n"} << Outcome::Report;
        QTest::newRow("report") << QByteArrayList{"VESKAR24 status\r\n", "x= 0\r\nOK\r\n"}
                                << Outcome::Report;
        QTest::newRow("report still coming")
            << QByteArrayList{"VESKAR24 status\r\nOK"} << Outcome::Pending;
    }
    void outcome() {
        QFETCH(QByteArrayList, pieces);
        QFETCH(Outcome, expected);
        ReplyAssembler buffer;
        Outcome last = Outcome::Pending;
        for (const QByteArray& piece : pieces)
            last = buffer.append(piece.toStdString());
        QCOMPARE(last, expected);
        QCOMPARE(QByteArray::fromStdString(buffer.text()), pieces.join());
    }

    void clearingStartsAfresh() {
        ReplyAssembler buffer;
        QCOMPARE(buffer.append("junk"), Outcome::Pending);
        buffer.clear();
        QVERIFY(buffer.empty());
        QCOMPARE(buffer.append("OK\r\nOK\r\n"), Outcome::Acknowledgement);
    }

    void floodWithoutAnEndIsCut() {
        ReplyAssembler buffer;
        const std::string chunk(64 * 1024, 'x');
        Outcome last = Outcome::Pending;
        std::size_t sent = 0;
        while (last == Outcome::Pending && sent < 2 * ReplyAssembler::Limit) {
            last = buffer.append(chunk);
            sent += chunk.size();
        }
        QCOMPARE(last, Outcome::Overflow);
        QVERIFY(sent > ReplyAssembler::Limit);
        QVERIFY(sent <= ReplyAssembler::Limit + chunk.size());
    }
};

QTEST_APPLESS_MAIN(TestReplyAssembler)
#include "tst_reply_assembler.moc"
