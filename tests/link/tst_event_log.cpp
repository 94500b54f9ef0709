#include "link/event_log.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace veskar;

namespace {
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestEventLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesAreStampedToTheMillisecondAndKeptOnOneLine() {
        QTemporaryDir dir;
        EventLog log(dir.path() + QStringLiteral("/log"));
        log.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 3, 27, 45)); };
        QSignalSpy added(&log, &EventLog::lineAdded);
        log.write(Origin::Remote, QStringLiteral("127.0.0.1:5000 route\r\nd1 a1 on"));
        const QString expected =
            QStringLiteral("2026-12-13 14:03:27.045 remote: 127.0.0.1:5000 route  d1 a1 on");
        QCOMPARE(log.lines(), QStringList{expected});
        QCOMPARE(added.count(), 1);
        QCOMPARE(readAll(log.filePath()), expected.toUtf8() + '\n');
    }

    // What came from outside cannot drive the terminal that shows the log.
    void controlCharactersAreEscaped() {
        EventLog log;
        log.write(QStringLiteral("refused /\x1b[2J\x07x\tz\x7f") + QChar(0x9b) +
                  QStringLiteral("\u00e9"));
        QVERIFY(log.lines().front().endsWith(
            QStringLiteral(" refused /\\x1B[2J\\x07x\\x09z\\x7F\\x9B\u00e9")));
    }

    // The stamp's date and time are kept for a second; across a second's or
    // a day's turn, or a clock set back, it still reads right.
    void stampsAcrossTurns() {
        EventLog log;
        const QDateTime base(QDate(2026, 12, 31), QTime(23, 59, 59, 998));
        log.write(QStringLiteral("a"));
        for (const int offset : {0, 1, 2, 1003, -5, -1000}) {
            log.now = [&base, offset] { return base.addMSecs(offset); };
            log.write(Origin::Panel, QString::number(offset));
        }
        QStringList stamps;
        for (qsizetype i = 1; i < log.lines().size(); ++i)
            stamps << log.lines()[i].left(23);
        QCOMPARE(stamps, (QStringList{"2026-12-31 23:59:59.998", "2026-12-31 23:59:59.999",
                                      "2027-01-01 00:00:00.000", "2027-01-01 00:00:01.001",
                                      "2026-12-31 23:59:59.993", "2026-12-31 23:59:58.998"}));
    }

    void aRestartAppendsToTheSameFile() {
        QTemporaryDir dir;
        {
            EventLog log(dir.path());
            log.write(QStringLiteral("first"));
        }
        EventLog log(dir.path());
        log.write(QStringLiteral("second"));
        QCOMPARE(readAll(log.filePath()).count('\n'), 2);
        QCOMPARE(log.lines().size(), 1); // the window shows this run's lines
    }

    // Rotation: the current file never passes the limit, and no more than
    // FileCount files are ever kept, the newest lines always in the first.
    void rotatesAtTheLimitKeepingFiveFiles() {
        QTemporaryDir dir;
        EventLog log(dir.path());
        const QString filler(1000, QLatin1Char('x'));
        const int linesPerFile = int(EventLog::FileLimit / 1025);
        const int total = linesPerFile * (EventLog::FileCount + 2);
        for (int i = 0; i < total; ++i)
            log.write(QString::number(i) + QLatin1Char(' ') + filler);
        const QStringList files =
            QDir(dir.path()).entryList(QStringList{QStringLiteral("events.log*")}, QDir::Files);
        QCOMPARE(files.size(), EventLog::FileCount);
        for (const QString& name : files)
            QVERIFY2(QFileInfo(dir.filePath(name)).size() <= EventLog::FileLimit, qPrintable(name));
        const QByteArray current = readAll(log.filePath());
        QVERIFY(current.contains(' ' + QByteArray::number(total - 1) + ' '));
        const QByteArray oldest = readAll(log.rotatedPath(EventLog::FileCount - 1));
        QVERIFY(!oldest.isEmpty());
        QVERIFY(!oldest.contains(" 0 " + filler.left(10).toUtf8()));
    }

    // Two panels appending to one log: each counts its own lines and reads
    // the file's size again every SizeReadEvery lines, so neither lets the
    // file grow much past the limit the other filled it to.
    void twoPanelsShareTheLimit() {
        QTemporaryDir dir;
        EventLog first(dir.path());
        EventLog second(dir.path());
        const QString filler(1000, QLatin1Char('x'));
        const int total = int(EventLog::FileLimit / 1025) * 3;
        for (int i = 0; i < total; ++i)
            (i % 2 == 0 ? first : second).write(QString::number(i) + QLatin1Char(' ') + filler);
        const QStringList files =
            QDir(dir.path()).entryList(QStringList{QStringLiteral("events.log*")}, QDir::Files);
        QVERIFY(files.size() > 2);
        for (const QString& name : files)
            QVERIFY2(QFileInfo(dir.filePath(name)).size() <=
                         EventLog::FileLimit + EventLog::SizeReadEvery * 1025,
                     qPrintable(name));
    }

    // A device's lines go into the panel's log, in its memory, file and
    // signal, on the panel's clock; an unnamed device's read as they always
    // have, a named one's carry its name after the stamp.
    void aDeviceWritesIntoThePanelsLog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("no name") << QString() << "2026-12-13 14:03:27.045 window: Undo";
        QTest::newRow("a name") << "Stage"
                                << "2026-12-13 14:03:27.045 Stage: window: Undo";
    }

    void aDeviceWritesIntoThePanelsLog() {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QTemporaryDir dir;
        EventLog panel(dir.path());
        EventLog device(panel, name);
        panel.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 3, 27, 45)); };
        QSignalSpy added(&panel, &EventLog::lineAdded);
        device.write(Origin::Window, QStringLiteral("Undo"));
        panel.now = [] { return QDateTime(QDate(2026, 12, 13), QTime(14, 3, 28, 45)); };
        device.write(Origin::Device, QStringLiteral("x"));
        QCOMPARE(panel.lines().size(), 2);
        QCOMPARE(panel.lines().front(), line);
        QVERIFY(panel.lines().back().startsWith(QStringLiteral("2026-12-13 14:03:28.045 ")));
        QCOMPARE(&device.lines(), &panel.lines());
        QCOMPARE(added.count(), 2);
        QCOMPARE(device.filePath(), panel.filePath());
        QCOMPARE(readAll(panel.filePath()).split('\n').front(), line.toUtf8());
    }

    void answerTimesAreToTheNearestTenth_data() {
        QTest::addColumn<qint64>("ns");
        QTest::addColumn<QString>("said");
        QTest::newRow("at once") << qint64{0} << "0.0 ms";
        QTest::newRow("just under a twentieth") << qint64{49'999} << "0.0 ms";
        QTest::newRow("a twentieth, up") << qint64{50'000} << "0.1 ms";
        QTest::newRow("a half up to a whole") << qint64{1'950'000} << "2.0 ms";
        QTest::newRow("typical") << qint64{12'345'678} << "12.3 ms";
        QTest::newRow("a silence's length") << qint64{1'999'999'999} << "2000.0 ms";
        QTest::newRow("a clock that went back") << qint64{-5'000'000} << "0.0 ms";
    }
    void answerTimesAreToTheNearestTenth() {
        QFETCH(qint64, ns);
        QFETCH(QString, said);
        QCOMPARE(answerTime(ns), said);
    }

    // What a writer holds back (the link's commands, until their answers)
    // goes out before any later line of its log, stamped as it is written:
    // the lines read in the order of their stamps, a device's among the
    // panel's.
    void linesAreWrittenInTheOrderOfTheirStamps() {
        EventLog panel;
        EventLog device(panel, QStringLiteral("Stage"));
        int ms = 0;
        panel.now = [&ms] {
            return QDateTime(QDate(2026, 12, 13), QTime(14, 3, 27, 0)).addMSecs(ms);
        };
        QStringList heldBack;
        device.beforeLine = [&] {
            for (const QString& line : std::exchange(heldBack, {}))
                device.write(Origin::Panel, line);
        };
        heldBack << QStringLiteral("sent D 1>D 1On, answered in 2.0 ms");
        ms = 10;
        panel.write(Origin::Window, QStringLiteral("a line of the panel's"));
        ms = 20;
        device.write(Origin::Window, QStringLiteral("Go done"));
        QCOMPARE(panel.lines().size(), 3);
        QVERIFY(panel.lines()[0].endsWith(QStringLiteral("window: a line of the panel's")));
        QVERIFY(panel.lines()[1].endsWith(
            QStringLiteral("Stage: panel: sent D 1>D 1On, answered in 2.0 ms")));
        QVERIFY(panel.lines()[2].endsWith(QStringLiteral("Stage: window: Go done")));
        QStringList stamps;
        for (const QString& line : panel.lines())
            stamps << line.left(23);
        QStringList sorted = stamps;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(stamps, sorted);
        QCOMPARE(stamps.back(), QStringLiteral("2026-12-13 14:03:27.020"));
    }

    void aRenamedDeviceIsNamedFromThen() {
        EventLog panel;
        EventLog device(panel, QString());
        device.write(QStringLiteral("a"));
        device.setDevice(QStringLiteral("FOH"));
        device.write(QStringLiteral("b\nc"));
        QCOMPARE(panel.lines().front().mid(24), QStringLiteral("a"));
        QCOMPARE(panel.lines().back().mid(24), QStringLiteral("FOH: b c"));
    }

    void anUnwritableFolderKeepsTheLinesInMemory() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EventLog log(dir.filePath(QStringLiteral("file/log")));
        log.write(QStringLiteral("still here"));
        QCOMPARE(log.lines().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_event_log.moc"
