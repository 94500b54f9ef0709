// veskar24ctl's commands on files alone: names as CSV, two presets compared
// and the patch sheet. No device is started, and none may be contacted.
#include "ctl/ctl_run.h"
#include "presets/preset_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using veskar::test::ctl;
using veskar::test::Run;

namespace {

// The fixture folder comes from the VESKAR_FIXTURES macro, which is joined to the file name by
// string-literal concatenation.
const QString Fixture = QStringLiteral(VESKAR_FIXTURES "/front-of-house.vsk");

// A file that cannot be opened reads as an empty array, so a missing output compares as empty
// rather than stopping the test.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a preset, each with its line end, so a test can say which changed.
QList<QByteArray> linesOf(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype at = 0;
    // Splits only on CRLF and keeps each line end. A final line with no CRLF is kept as it is, so
    // "a\r\nb" gives "a\r\n" and "b", and joining the lines restores the bytes.
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", at);
        end = end < 0 ? bytes.size() : end + 2;
        lines << bytes.mid(at, end - at);
        at = end;
    }
    return lines;
}

} // namespace

// One temporary folder serves every slot of this object, so a file written twice under one name is
// overwritten.
class TestCtlFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A failed open or a short write stops the whole run with qFatal, so later checks never read a
    // half-written fixture.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

private Q_SLOTS:
    void namesPrintAsCsv() {
        const Run run = ctl({"names", Fixture});
        QCOMPARE(run.exitCode, 0);
        // SkipEmptyParts drops the empty piece after the final CRLF.
        const QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The 49 rows are a header and 48 channel rows, with input 1 first and output 24 last.
        QCOMPARE(rows.size(), 49);
        QCOMPARE(rows[0], QStringLiteral("kind,channel,token,name"));
        QVERIFY(rows[1].startsWith(QStringLiteral("input,1,d1,")));
        QVERIFY(rows[48].startsWith(QStringLiteral("output,24,a8,")));
    }

    void namesSetChangesTheirLinesAlone() {
        const QString csv = file(QStringLiteral("names.csv"), "kind,channel,token,name\r\n"
                                                              "input,12,d12,Vox Lead\r\n"
                                                              "output,3,d3,\"Wedge, 3\"\r\n");
        const QString out = m_dir.filePath(QStringLiteral("renamed.vsk"));
        const Run run = ctl({"names", Fixture, "--set", csv, "--output", out});
        QCOMPARE(run.exitCode, 0);
        const QList<QByteArray> before = linesOf(bytesOf(Fixture));
        const QList<QByteArray> after = linesOf(bytesOf(out));
        QCOMPARE(after.size(), before.size());
        for (qsizetype n = 0; n < before.size(); ++n) {
            // Index 0 holds the address and input k's name sits at index k, so output 3 at index
            // 27 puts output k at 24 + k.
            if (n == 12) // line 13: input 12's name
                QCOMPARE(after[n], QByteArray("Vox Lead\r\n"));
            else if (n == 27) // line 28: output 3's name
                QCOMPARE(after[n], QByteArray("Wedge, 3\r\n"));
            else
                QCOMPARE(after[n], before[n]);
        }
        // Read back through the CSV it came from.
        QVERIFY(ctl({"names", out}).out.contains(QStringLiteral("output,3,d3,\"Wedge, 3\"\r\n")));
    }

    void namesRefusedWriteNothing_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("unknown channel") << QByteArray("kind,channel,token,name\r\n"
                                                       "input,1,d1,Kick\r\ninput,25,,X\r\n")
                                         << QStringLiteral("Line 3: unknown channel \"25\"");
        QTest::newRow("a channel twice")
            << QByteArray("kind,channel,token,name\r\noutput,1,d1,A\r\noutput,1,,B\r\n")
            << QStringLiteral("Line 3: output 1 is named twice (line 2 too)");
    }

    void namesRefusedWriteNothing() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, refusal);
        const QString out = m_dir.filePath(QStringLiteral("refused.vsk"));
        const Run run =
            ctl({"names", Fixture, "--set", file(QStringLiteral("bad.csv"), csv), "--output", out});
        // A refused CSV exits with 4 and writes no output file at all.
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
        QVERIFY(!QFile::exists(out));
    }

    // An identical file gives "No differences" and exit 0. A differing file gives exit 1 with one
    // line per difference, and a missing file gives exit 4.
    void diffTwoFiles() {
        QCOMPARE(ctl({"diff", Fixture, "--against", Fixture}).out,
                 QStringLiteral("No differences\n"));
        QCOMPARE(ctl({"diff", Fixture, "--against", Fixture}).exitCode, 0);
        QList<QByteArray> lines = linesOf(bytesOf(Fixture));
        // Three lines are edited but only two differences are expected, since a changed address
        // does not count.
        lines[0] = "127.0.0.2\r\n"; // another device: not a difference of the setting
        lines[1] = "Kick In\r\n";   // input 1's name
        // Flips the crosspoint whatever it held, so it always differs.
        lines[49] = lines[49].trimmed() == "1" ? "0\r\n" : "1\r\n"; // input 1 to output 1
        const QString other = file(QStringLiteral("other.vsk"), lines.join());
        const Run run = ctl({"diff", Fixture, "--against", other});
        QCOMPARE(run.exitCode, 1);
        const QStringList said = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.join(u'\n').contains(QStringLiteral("Kick In")), qPrintable(run.out));
        QVERIFY2(said.join(u'\n').contains(QStringLiteral("route")), qPrintable(run.out));
        QCOMPARE(ctl({"diff", Fixture, "--against", m_dir.filePath("none.vsk")}).exitCode, 4);
    }

    void sheetWritesAPdfWithoutADisplay() {
        const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
        const Run run = ctl({"sheet", Fixture, "--output", pdf, "--paper", "letter"});
        QCOMPARE(run.exitCode, 0);
        // The file must begin with the PDF header. Then pdftotext, which must be on the PATH,
        // extracts the text, and each trimmed name must appear in it.
        QVERIFY(bytesOf(pdf).startsWith("%PDF-"));
        QString problem;
        const auto preset = veskar::readPresetFile(Fixture, problem);
        QVERIFY(preset);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& name : preset->names)
            QVERIFY2(read.contains(name.trimmed()), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestCtlFiles)
#include "tst_ctl_files.moc"
