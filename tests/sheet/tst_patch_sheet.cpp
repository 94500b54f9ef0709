/*
 * Checks the printable patch sheet built from a preset: the text line for each output's routing,
 * and the PDF written at A4 and Letter. The PDF is read back with the poppler tools pdfinfo and
 * pdftotext to check the page count and to find every name and route. fixtureSheet gives each test
 * the same sheet, loaded from a fixture preset and then altered so the names, routes, gains and
 * protection in the expected text are known. A failed write must return false with an error and
 * leave nothing behind.
 */
#include "presets/preset_reader.h"
#include "sheet/patch_sheet.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;

namespace {

// Stops the whole run if the fixture cannot be read, since no test can go on without it; the fixed
// file name and printed time make the header text predictable.
PatchSheet fixtureSheet() {
    QString problem;
    auto preset = readPresetFile(QStringLiteral(VESKAR_FIXTURES "/front-of-house.vsk"), problem);
    if (!preset)
        qFatal("fixture: %s", qPrintable(problem));
    PatchSheet sheet;
    sheet.preset = *preset;
    sheet.fileName = QStringLiteral("front-of-house.vsk");
    sheet.printed = QDateTime(QDate(2026, 12, 14), QTime(18, 30));
    // Names a sheet must keep whole: markup, a comma, a long one, another script.
    sheet.preset.names[0] = QStringLiteral("Kick <In> & Out");
    sheet.preset.names[11] = QStringLiteral("Vox Lead");
    sheet.preset.names[12] = QStringLiteral("Überraschung, links");
    sheet.preset.names[26] = QStringLiteral("Wedge 3");
    sheet.preset.names[30] = QStringLiteral("Side fill stage left downstage");
    // Clears every route so only the three set next appear; the expected lines need inputs 1 and
    // 12 on output 3 and input 13 on output 7, with output names from index 24 on (Wedge 3 at 26,
    // Side fill at 30).
    sheet.preset.crosspoints.fill(0);
    sheet.preset.crosspoints[crosspointIndex(12, 3)] = 1;
    sheet.preset.crosspoints[crosspointIndex(1, 3)] = 1;
    sheet.preset.crosspoints[crosspointIndex(13, 7)] = 1;
    sheet.preset.gains[11] = 7;  // +5
    sheet.preset.gains[26] = 17; // -5
    // Index 2 is output 3, which the expected route line marks as protected.
    sheet.protectedOutputs[2] = true;
    return sheet;
}

// Returns empty text when the program cannot start, runs past 30 seconds or exits non-zero, so
// callers treat empty as failure.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Folds every run of whitespace, line breaks included, into one space, so a route line that
// pdftotext lays out over several lines still matches as one string.
QString squeezed(QString text) {
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

} // namespace

class TestPatchSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routeLines_data();
    void routeLines();
    void pdfHoldsEveryNameAndRoute_data();
    void pdfHoldsEveryNameAndRoute();
    void failedWriteIsReported();
};

void TestPatchSheet::routeLines_data() {
    QTest::addColumn<int>("output");
    QTest::addColumn<QString>("line");
    QTest::newRow("two inputs, protected")
        << 3
        << QStringLiteral("Output Wedge 3 (protected) ← Input Kick <In> & Out, Input Vox Lead");
    QTest::newRow("one input") << 7
                               << QStringLiteral("Output Side fill stage left downstage ← "
                                                 "Input Überraschung, links");
    QTest::newRow("nothing") << 24 << QStringLiteral("Output Analogue 8 ← nothing");
}

void TestPatchSheet::routeLines() {
    QFETCH(int, output);
    QFETCH(QString, line);
    PatchSheet sheet = fixtureSheet();
    // Output 24's name sits at index 47; naming it gives the unrouted row a known label.
    sheet.preset.names[47] = QStringLiteral("Analogue 8");
    QCOMPARE(routeLine(sheet, output), line);
}

void TestPatchSheet::pdfHoldsEveryNameAndRoute_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("A4") << int(QPageSize::A4) << QStringLiteral("842 x 595 pts (A4)");
    QTest::newRow("Letter") << int(QPageSize::Letter) << QStringLiteral("792 x 612 pts (letter)");
}

void TestPatchSheet::pdfHoldsEveryNameAndRoute() {
    QFETCH(int, size);
    QFETCH(QString, pageSize);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    const PatchSheet sheet = fixtureSheet();
    QString error;
    // The page size id travels through the data table as an int and is cast back here.
    QVERIFY2(writePatchSheetPdf(sheet, pdf, QPageSize::PageSizeId(size), &error),
             qPrintable(error));
    // VESKAR_KEEP_SHEET=/tmp/sheet keeps each sheet to look at.
    if (const QString keep = qEnvironmentVariable("VESKAR_KEEP_SHEET"); !keep.isEmpty())
        QFile::copy(pdf, keep + QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()) +
                             QStringLiteral(".pdf"));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(!info.isEmpty(), "pdfinfo (poppler-utils) did not read the sheet");
    QVERIFY2(info.contains(pageSize), qPrintable(info)); // landscape: wider than high
    // The grid, the routes and the channels, a page each.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(!text.isEmpty());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Every name is found whole, on a line of its own text.
    for (const QString& name : sheet.preset.names) {
        const bool found = std::any_of(lines.begin(), lines.end(),
                                       [&](const QString& line) { return line.contains(name); });
        QVERIFY2(found, qPrintable(QStringLiteral("name not found whole: ") + name));
    }
    const QString flat = squeezed(text);
    for (int out = 1; out <= ChannelsPerSide; ++out)
        QVERIFY2(flat.contains(routeLine(sheet, out)), qPrintable(routeLine(sheet, out)));
    QVERIFY(flat.contains(QStringLiteral("Patch sheet: front-of-house.vsk")));
    QVERIFY(flat.contains(QStringLiteral("Printed: 2026-12-14 18:30")));
    // The +5 and -5 come from the two gains the fixture sets.
    QVERIFY(flat.contains(QStringLiteral("+5 dB")));
    QVERIFY(flat.contains(QStringLiteral("-5 dB")));
}

void TestPatchSheet::failedWriteIsReported() {
    QTemporaryDir dir;
    QString error;
    // The target's folder does not exist, so the write must fail.
    QVERIFY(!writePatchSheetPdf(fixtureSheet(), dir.filePath(QStringLiteral("no/such/folder.pdf")),
                                QPageSize::A4, &error));
    QVERIFY(!error.isEmpty());
    // Neither a partial file nor the missing folder may be left behind.
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_MAIN(TestPatchSheet)
#include "tst_patch_sheet.moc"
