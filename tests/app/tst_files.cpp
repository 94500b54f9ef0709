/*
 * Tests the File menu's work on channel names and files: names exported to and imported from CSV,
 * the patch sheet written as a PDF or sent to a printer, and two preset files compared. Each test
 * gets cleared settings and a new PanelFixture in init(). Before an action is triggered, a test
 * queues paths on f->prompts.answers for the file dialogs to take. Each dialog is recorded in
 * f->prompts.requests and each message shown in f->prompts.messages. All files go into one
 * QTemporaryDir, and sheets are checked by reading the PDF back as text with pdfText.
 */
#include "app/presets_compare_window.h"
#include "presets/names_csv.h"
#include "presets/preset_file.h"
#include "presets/save_preset.h"
#include "sheet/patch_sheet.h"
#include "support/panel_fixture.h"
#include "support/pdf_text.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAction>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// Lets PresetSetting be a QTest data column, as compareTwoPresetsListsTheirDifferences_data needs.
Q_DECLARE_METATYPE(veskar::PresetSetting)

using namespace veskar;
using test::PanelFixture;
using test::pdfText;
using test::squeezed;

namespace {

QByteArray withHeader(const QByteArray& rows) {
    return QByteArray(NamesCsvHeader) + "\r\n" + rows;
}

// Names a file must carry whole: a comma, quotes, another script, spaces,
// an empty one.
std::array<QString, NameCount> awkwardNames() {
    // Starts from "Channel 0" to "Channel 47" so every index has a distinct name before the
    // awkward ones replace a few.
    std::array<QString, NameCount> names;
    for (int n = 0; n < NameCount; ++n)
        names[static_cast<std::size_t>(n)] = QStringLiteral("Channel %1").arg(n);
    names[0] = QStringLiteral("Kick, in");
    names[11] = QStringLiteral("Vox \"Lead\"");
    names[12] = QStringLiteral("Überraschung ♪");
    // Index 26 is output 3, as the partial import test shows for "output,3", so the sheet test can
    // route to this name.
    names[26] = QStringLiteral(" Wedge 3 ");
    names[47].clear();
    return names;
}

} // namespace

// The File items on names and files: names as CSV, the patch sheet as a PDF
// and on a printer, and two preset files compared.
class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Settings are taken over once for the whole run; init() only clears them.
    void initTestCase() { settings.use(); }
    void init() {
        // Nothing kept from another test: a device list, a protection.
        test::TemporarySettings::clear();
        // Settings are cleared before the fixture is built, so each new window starts from them
        // empty.
        f = std::make_unique<PanelFixture>();
        // dir lives as long as the test object, so files from earlier tests stay; write() numbers
        // its files so that names never collide.
        QVERIFY(dir.isValid());
    }
    // Drops window and simulated device before the next init() builds new ones.
    void cleanup() { f.reset(); }

    // Name import, export and compare are enabled with no device; sheet, print and save wait for a
    // loaded device and go off again once the matrix is locked.
    void namesAndFilesNeedNoDevice() {
        VESKAR24form& w = *f->window;
        QVERIFY(w.File->menuAction()->isEnabled());
        for (QAction* free : {w.ExportNamesAction, w.ImportNamesAction, w.CompareTwoAction})
            QVERIFY2(free->isEnabled(), qPrintable(free->text()));
        // A sheet of a page whose routing is not the device's is no patch.
        for (QAction* waits : {w.ExportSheetAction, w.PrintAction, w.Save})
            QVERIFY2(!waits->isEnabled(), qPrintable(waits->text()));
        QVERIFY(f->connectAndLoad());
        for (QAction* waits : {w.ExportSheetAction, w.PrintAction, w.Save})
            QVERIFY2(waits->isEnabled(), qPrintable(waits->text()));
        w.page().LockMatrix(); // as a loss does
        QVERIFY(!w.ExportSheetAction->isEnabled() && !w.PrintAction->isEnabled());
        QVERIFY(w.ImportNamesAction->isEnabled() && w.CompareTwoAction->isEnabled());
    }

    void exportThenImportRoundTripsNames() {
        QVERIFY(f->connectAndLoad());
        // Cleared so that the sentLines check below sees only what the renaming and the CSV work
        // sent.
        f->device.clearReceived();
        DevicePage& page = f->window->page();
        const auto names = awkwardNames();
        for (int n = 0; n < NameCount; ++n)
            page.setChannelName(n, names[static_cast<std::size_t>(n)]);
        const QString csv = dir.filePath(QStringLiteral("names.csv"));
        // The queued path is the answer the export dialog takes, so it must be queued before the
        // trigger.
        f->prompts.answers << csv;
        f->window->ExportNamesAction->trigger();
        const FileDialogRequest asked = f->prompts.requests.last();
        QVERIFY(asked.filterDescription.contains(QStringLiteral("*.csv")));
        QVERIFY(asked.confirmOverwrite);
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file must match namesToCsv byte for byte, which covers the quoting of the comma, the
        // quotes and the spaces.
        QCOMPARE(written.readAll(), namesToCsv(names));

        // Every name is overwritten so that only the import can bring back the awkward ones.
        for (int n = 0; n < NameCount; ++n)
            page.setChannelName(n, QStringLiteral("typed over"));
        f->prompts.answers << csv;
        f->window->ImportNamesAction->trigger();
        QVERIFY(f->prompts.requests.last().mustExist);
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join('\n')));
        for (int n = 0; n < NameCount; ++n)
            QCOMPARE(page.channelName(n), names[static_cast<std::size_t>(n)]);
        // Names are the panel's own: nothing goes to the device.
        f->expectQuiet(100);
        QVERIFY(f->sentLines().isEmpty());
        // What a save writes holds them too.
        QCOMPARE(settingOnPanel(page).names, names);
    }

    // No connectAndLoad here: a name import needs no device. The file's single row, output 3, maps
    // to index 26, and index 0 must keep its typed name.
    void importOfSomeNamesLeavesTheOthers() {
        DevicePage& page = f->window->page();
        page.setChannelName(0, QStringLiteral("Kick"));
        f->prompts.answers << write(withHeader("output,3,d3,Wedge 3\r\n"));
        f->window->ImportNamesAction->trigger();
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(page.channelName(26), QStringLiteral("Wedge 3"));
        QCOMPARE(page.channelName(0), QStringLiteral("Kick"));
    }

    void importRefusalsLeaveEveryNameUnchanged_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("refusal");
        // Good rows first: a file is taken whole or not at all.
        const QByteArray good = "input,1,d1,Kick\r\noutput,3,d3,Wedge 3\r\n";
        QTest::newRow("unknown channel") << withHeader(good + "input,25,a9,Extra\r\n")
                                         << QStringLiteral("Line 4: unknown channel \"25\"");
        QTest::newRow("a channel twice")
            << withHeader(good + "input,1,d1,Kick In\r\n")
            << QStringLiteral("Line 4: input 1 is named twice (line 2 too)");
        QTest::newRow("control characters")
            << withHeader(good + "input,2,d2,Snare\tTop\r\n")
            << QStringLiteral("Line 4: the name of input 2 holds a control character");
        // One byte over ChannelNameLimit on output 5.
        QTest::newRow("too long")
            << withHeader(good + "output,5,d5," + QByteArray(ChannelNameLimit + 1, 'x') + "\r\n")
            << QStringLiteral("Line 4: the name of output 5 is longer than 255 characters");
        QTest::newRow("no header") << good
                                   << QStringLiteral("Line 1: the first line must be "
                                                     "\"kind,channel,token,name\"");
        // The header, the good rows and NamesCsvByteLimit more newlines together exceed the limit,
        // so the refusal cites no line.
        QTest::newRow("larger than a list of names")
            << withHeader(good + QByteArray(NamesCsvByteLimit, '\n'))
            << QStringLiteral("larger than %1 bytes").arg(NamesCsvByteLimit);
    }
    void importRefusalsLeaveEveryNameUnchanged() {
        QFETCH(QByteArray, file);
        QFETCH(QString, refusal);
        DevicePage& page = f->window->page();
        // Snapshot of every name, compared after the refusal to prove nothing changed.
        std::array<QString, NameCount> before;
        for (int n = 0; n < NameCount; ++n)
            before[static_cast<std::size_t>(n)] = page.channelName(n);
        const QString path = write(file);
        f->prompts.answers << path;
        f->window->ImportNamesAction->trigger();
        QCOMPARE(f->prompts.messages.size(), 1);
        const QString message = f->prompts.messages.constFirst();
        // The message names the path in native separators, then gives the row's reason, then ends
        // with the reassurance.
        QVERIFY2(message.startsWith(QStringLiteral("Cannot import names from ") +
                                    QDir::toNativeSeparators(path)),
                 qPrintable(message));
        QVERIFY2(message.contains(refusal), qPrintable(message));
        QVERIFY(message.endsWith(QStringLiteral("No name was changed.")));
        for (int n = 0; n < NameCount; ++n)
            QCOMPARE(page.channelName(n), before[static_cast<std::size_t>(n)]);
    }

    void importOfNoRegularFileIsRefused() {
        // A directory is answered instead of a file; only the start of the refusal is checked.
        f->prompts.answers << dir.path();
        f->window->ImportNamesAction->trigger();
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages.constFirst().startsWith(QStringLiteral("Cannot import")));
    }

    void dialogsNameTheirDevice() {
        VESKAR24form& w = *f->window;
        // An empty string back means the device "FOH" was added.
        QCOMPARE(w.addDevice({QStringLiteral("127.0.0.2"), QStringLiteral("Stage")},
                             QStringLiteral("FOH")),
                 QString());
        w.showDevice(0);
        for (QAction* item : {w.ExportNamesAction, w.ImportNamesAction}) {
            item->trigger(); // cancelled: nothing queued
            QCOMPARE(f->prompts.requests.last().device, QStringLiteral("FOH"));
        }
        // The print dialog is a child of the window, and its title joins "Print" and the device
        // name with an en dash.
        w.printPatchSheet();
        auto* dialog = w.findChild<QPrintDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Print \u2013 FOH"));
        dialog->reject();
    }

    void exportedSheetHoldsEveryNameAndRoute() {
        QVERIFY(f->connectAndLoad());
        VESKAR24form& w = *f->window;
        DevicePage& page = w.page();
        auto names = awkwardNames();
        names[12] = QStringLiteral("Überraschung"); // what a preset file can hold
        for (int n = 0; n < NameCount; ++n)
            page.setChannelName(n, names[static_cast<std::size_t>(n)]);
        // Inputs 1 and 12 routed to output 3, and input 13 to output 7.
        for (int k : {crosspointIndex(12, 3), crosspointIndex(1, 3), crosspointIndex(13, 7)})
            page.setCrosspointValue(k, 1);
        page.setGainEntry(11, 7); // +5
        // Waits until no change still awaits the device before saving and exporting.
        QTRY_VERIFY(!w.controller().link().pending().anyPending());
        // Protection is toggled by 1-based output number; the expected sheet marks it at 0-based
        // index 2.
        w.toggleProtection(3);
        // Saved first: the sheet names the file.
        f->prompts.answers << dir.filePath(QStringLiteral("show.vsk"));
        QCoro::waitFor(w.savePreset());
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        f->prompts.answers << pdf;
        QCoro::waitFor(w.exportPatchSheet());
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join('\n')));
        QVERIFY(f->prompts.requests.last().filterDescription.contains(QStringLiteral("*.pdf")));
        PatchSheet expected;
        // The expected sheet is built from the panel's own setting, so every name and route on the
        // page must appear.
        expected.preset = settingOnPanel(page);
        expected.protectedOutputs[2] = true;
        checkSheet(pdfText(pdf), expected);
        const QString flat = squeezed(pdfText(pdf));
        QVERIFY(flat.contains(QStringLiteral("Patch sheet: show.vsk")));
        QVERIFY(flat.contains(QStringLiteral("Address: 127.0.0.1")));
        QVERIFY(flat.contains(QStringLiteral("+5 dB")));
        // Output 3's route lists input 1 before input 12, each name whole, comma and quotes
        // included.
        QVERIFY(flat.contains(
            QStringLiteral("Output Wedge 3 (protected) ← Input Kick, in, Input Vox \"Lead\"")));
    }

    void sheetThatCannotBeWrittenIsTold() {
        QVERIFY(f->connectAndLoad());
        // The folder does not exist, so writing fails and one message says so.
        f->prompts.answers << dir.filePath(QStringLiteral("no/such/folder/sheet.pdf"));
        QCoro::waitFor(f->window->exportPatchSheet());
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages.constFirst().endsWith(
            QStringLiteral("The patch sheet was not written.")));
    }

    void printsOnAPdfPrinter() {
        QVERIFY(f->connectAndLoad());
        DevicePage& page = f->window->page();
        page.setChannelName(11, QStringLiteral("Vox Lead"));
        page.setCrosspointValue(crosspointIndex(12, 3), 1);
        QTRY_VERIFY(!f->window->controller().link().pending().anyPending());
        // printPatchSheetOn writes straight to a given printer with no dialog; the PDF format lets
        // the test read it back.
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        f->window->printPatchSheetOn(printer);
        PatchSheet expected;
        expected.preset = settingOnPanel(page);
        checkSheet(pdfText(printer.outputFileName()), expected);
    }

    // Print opens the system's dialog and returns; the sheet goes to the
    // printer the dialog accepts.
    void printAsksThroughTheSystemDialog() {
        QVERIFY(f->connectAndLoad());
        f->window->show();
        f->window->PrintAction->trigger();
        auto* dialog = f->window->findChild<QPrintDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        const QString pdf = dir.filePath(QStringLiteral("accepted.pdf"));
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        // Accepting prints at once, so the PDF exists as soon as done() returns; the dialog is
        // then removed from the window's children.
        dialog->done(QDialog::Accepted); // as OK does, with the printer it set up
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Routes by output")));
        QTRY_VERIFY(!f->window->findChild<QPrintDialog*>());

        f->window->PrintAction->trigger();
        dialog = f->window->findChild<QPrintDialog*>();
        QVERIFY(dialog);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(dir.filePath(QStringLiteral("cancelled.pdf")));
        // Rejecting writes no file and shows no message.
        dialog->reject();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("cancelled.pdf"))));
        QVERIFY(f->prompts.messages.isEmpty());
    }

    void compareTwoPresetsListsTheirDifferences_data() {
        QTest::addColumn<PresetSetting>("second");
        QTest::addColumn<QList<QStringList>>("rows");
        const PresetSetting first = firstPreset();
        QTest::newRow("the same") << first << QList<QStringList>{};
        PresetSetting other = first;
        other.host = QStringLiteral("127.0.0.2");
        // Only the host differs, and that gives no row at all.
        QTest::newRow("another device's address alone") << other << QList<QStringList>{};
        other = first;
        // Route 12→19 switched on and route 1→1 switched off; each shows as its own row with the
        // first file's value, then the second's.
        other.crosspoints[static_cast<std::size_t>(crosspointIndex(12, 19))] = 1;
        other.crosspoints[static_cast<std::size_t>(crosspointIndex(1, 1))] = 0;
        QTest::newRow("routes")
            << other
            << QList<QStringList>{{"Route Kick (D1) \u2192 Dante 1 (D1)", "on", "off"},
                                  {"Route Dante 12 (D12) \u2192 Analogue 3 (A3)", "off", "on"}};
        other = first;
        // gains[1] is input 2 and gains[30] is output 7; entries 7 and 14 are shown as "+5" and
        // "-2" against the neutral "0".
        other.gains[1] = 7;
        other.gains[30] = 14;
        QTest::newRow("gains") << other
                               << QList<QStringList>{{"Gain of input Dante 2 (D2)", "0", "+5"},
                                                     {"Gain of output Dante 7 (D7)", "0", "-2"}};
        other = first;
        other.names[0] = QStringLiteral("Kick In");
        other.names[26] = QStringLiteral("Wedge 3");
        QTest::newRow("names") << other
                               << QList<QStringList>{{"Name of input 1", "Kick", "Kick In"},
                                                     {"Name of output 3", "Dante 3", "Wedge 3"}};
    }
    void compareTwoPresetsListsTheirDifferences() {
        QFETCH(PresetSetting, second);
        QFETCH(QList<QStringList>, rows);
        // No device: the comparison is of two files.
        QVERIFY(!f->window->controller().reported());
        // Two answers for the two dialogs: the first file chosen, then the second.
        f->prompts.answers << test::writePreset(dir, QStringLiteral("early.vsk"), firstPreset())
                           << test::writePreset(dir, QStringLiteral("late.vsk"), second);
        QCoro::waitFor(f->window->compareTwoPresets());
        QCOMPARE(f->prompts.requests.size(), 2);
        PresetsCompareWindow* window = f->window->presetsCompareWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(window->row(r), rows[r]);
        // Columns 1 and 2 are headed with the two file names, in the order they were chosen.
        QCOMPARE(window->table()->horizontalHeaderItem(1)->text(), QStringLiteral("early.vsk"));
        QCOMPARE(window->table()->horizontalHeaderItem(2)->text(), QStringLiteral("late.vsk"));
        // An empty difference list gives a heading saying the files hold the same; otherwise it
        // says "between".
        QVERIFY(window->heading().contains(rows.isEmpty() ? QStringLiteral("hold the same")
                                                          : QStringLiteral("between")));
        QVERIFY(f->sentLines().isEmpty());
    }

    void compareTwoPresetsRefusesABrokenFile() {
        QFile broken(dir.filePath(QStringLiteral("broken.vsk")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Too few lines for a preset, so reading the second file fails.
        broken.write("127.0.0.1\r\nonly two lines\r\n");
        broken.close();
        f->prompts.answers << test::writePreset(dir, QStringLiteral("good.vsk"), firstPreset())
                           << broken.fileName();
        QCoro::waitFor(f->window->compareTwoPresets());
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages.constFirst().startsWith(
            QStringLiteral("Cannot compare the presets")));
        QVERIFY(!f->window->presetsCompareWindow());
        // Cancelling the second dialog compares nothing either.
        f->prompts.answers << test::writePreset(dir, QStringLiteral("good.vsk"), firstPreset());
        QCoro::waitFor(f->window->compareTwoPresets());
        QVERIFY(!f->window->presetsCompareWindow());
    }

private:
    // The baseline file: default names with input 1 as "Kick", only route 1→1 on, and every gain
    // neutral.
    static PresetSetting firstPreset() {
        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.1");
        for (int n = 0; n < NameCount; ++n)
            preset.names[static_cast<std::size_t>(n)] =
                QString::fromStdString(defaultChannelName(n));
        preset.names[0] = QStringLiteral("Kick");
        preset.crosspoints[static_cast<std::size_t>(crosspointIndex(1, 1))] = 1;
        preset.gains.fill(NeutralGainEntry);
        return preset;
    }

    // Every name whole on a line of the text, and every output's routes.
    static void checkSheet(const QString& text, PatchSheet expected) {
        // An empty text means the PDF could not be read back, so the failure names the reader
        // rather than a missing name.
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) did not read the sheet");
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& name : expected.preset.names) {
            // A blank name, like index 47, appears as its channel's token, so there is no text to
            // search for.
            if (name.trimmed().isEmpty())
                continue; // shown by its channel's token
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
                // Names are matched trimmed, so " Wedge 3 " is found without its outer spaces.
                return line.contains(name.trimmed());
            });
            QVERIFY2(found, qPrintable(QStringLiteral("name not found whole: ") + name));
        }
        // Route lines are matched after both sides go through squeezed, so text extraction and the
        // expected line compare in the same form.
        const QString flat = squeezed(text);
        // Every output from 1 to ChannelsPerSide must have its route line, including outputs with
        // nothing routed.
        for (int out = 1; out <= ChannelsPerSide; ++out) {
            const QString route = squeezed(routeLine(expected, out));
            QVERIFY2(flat.contains(route), qPrintable(route));
        }
    }

    QString write(const QByteArray& bytes) {
        // The counter makes f1.csv, f2.csv and so on, one new file per call.
        const QString path = dir.filePath(QStringLiteral("f%1.csv").arg(++files));
        QFile file(path);
        // A failed open or a short write stops the whole run, since every later check would rest
        // on the file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    test::TemporarySettings settings;
    std::unique_ptr<PanelFixture> f;
    QTemporaryDir dir;
    // Counts the files write() has made, for their names.
    int files = 0;
};

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
