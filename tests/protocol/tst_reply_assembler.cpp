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
        QTest::newRow("lone CR before an answer")
            << QByteArrayList{"\r", "OK\r\n"} << Outcome::Acknowledgement;
        QTest::newRow("lone LF before an answer, one piece")
            << QByteArrayList{"\nOK\r\n"} << Outcome::Acknowledgement;
        QTest::newRow("line ends and spaces, then two answers")
            << QByteArrayList{"\r\n \n", "OK\r\nOK\r\n"} << Outcome::Acknowledgement;
        QTest::newRow("line ends alone") << QByteArrayList{"\r\n"} << Outcome::Pending;
        QTest::newRow("line end before OKxy") << QByteArrayList{"\nOKxy"} << Outcome::Pending;
        QTest::newRow("text after a line end still makes a report")
            << QByteArrayList{"\r\nx", "OK\r\n"} << Outcome::Report;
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

    void answersCounted_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("answers");
        QTest::newRow("one") << QByteArray("OK\r\n") << 1;
        QTest::newRow("any four") << QByteArray("OKxy") << 1;
        QTest::newRow("three") << QByteArray("OK\r\nOK\r\nOK\r\n") << 3;
        QTest::newRow("after a line end") << QByteArray("\r\nOK\r\n") << 1;
    }
    void answersCounted() {
        QFETCH(QByteArray, text);
        QFETCH(int, answers);
        ReplyAssembler buffer;
        QCOMPARE(buffer.append(text.toStdString()), Outcome::Acknowledgement);
        QCOMPARE(buffer.answers(), static_cast<std::size_t>(answers));
    }

    void clearingStartsAfresh() {
        ReplyAssembler buffer;
        QCOMPARE(buffer.append("junk"), Outcome::Pending);
        buffer.clear();
        QVERIFY(buffer.empty());
        QCOMPARE(buffer.append("OK\r\nOK\r\n"), Outcome::Acknowledgement);
        buffer.clear();
        QCOMPARE(buffer.append("\n"), Outcome::Pending);
        buffer.clear();
        QCOMPARE(buffer.append("OK\r\n"), Outcome::Acknowledgement);
        QCOMPARE(buffer.answers(), std::size_t{1});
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
