#include "app/crosspoint_grid.h"
#include "app/device_strip.h"
#include "app/gain_list.h"
#include "app/offline_page.h"
#include "presets/names_csv.h"
#include "presets/preset_reader.h"
#include "presets/save_preset.h"
#include "settings/panel_settings.h"
#include "sheet/patch_sheet.h"
#include "support/file_size_limit.h"
#include "support/panel_fixture.h"
#include "support/pdf_text.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using namespace veskar;
using test::PanelFixture;
using test::pdfText;
using test::squeezed;

Q_DECLARE_METATYPE(veskar::UnsavedAnswer)

namespace {

QCoro::Task<UnsavedAnswer> answerAtOnce(UnsavedAnswer answer) {
    co_return answer;
}

QCoro::Task<std::optional<int>> chooseAtOnce(std::optional<int> device) {
    co_return device;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A show as it was prepared: two routes, a gain and a few names.
PresetSetting aShow() {
    PresetSetting show;
    show.host = QStringLiteral("127.0.0.7");
    for (int n = 0; n < NameCount; ++n)
        show.names[static_cast<std::size_t>(n)] = QString::fromStdString(defaultChannelName(n));
    show.names[0] = QStringLiteral("Kick");
    show.names[ChannelsPerSide + 2] = QStringLiteral("Wedge 3");
    show.gains.fill(NeutralGainEntry);
    show.crosspoints[0] = 1;
    show.crosspoints[25] = 1;
    show.gains[0] = 9;
    return show;
}

} // namespace

// A preset opened for editing without a device: its page, its edits and
// their undo, Save, the question as it closes, and Send to Device.
class TestOffline : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;
    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<sim::DeviceSimulator> stage;
    QTemporaryDir tmp;

    // File > Open Preset for Editing... with `path` chosen in its dialog.
    OfflinePage* open(const QString& path) {
        f->prompts.answers << path;
        f->window->OpenForEditing->trigger();
        return f->window->shownOffline();
    }
    // The operator's change, made as the page's controls make it: through
    // the page's model, which tells the page of it.
    static void byHand(OfflinePage& offline, const std::function<void(Panel&)>& change) {
        change(offline.page());
    }
    QString showFile() { return test::writePreset(tmp, QStringLiteral("show.vsk"), aShow()); }

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() {
        test::TemporarySettings::clear();
        f = std::make_unique<PanelFixture>();
    }
    void cleanup() {
        f.reset();
        stage.reset();
    }

    // Before any device: its own page, named in its tab and the window's
    // title, showing the file; none of the panel's devices.
    void openingShowsThePresetOnAPageOfItsOwn() {
        VESKAR24form& w = *f->window;
        QVERIFY(w.File->menuAction()->isEnabled());
        QVERIFY(w.OpenForEditing->isEnabled());
        QVERIFY(!w.Save->isEnabled());
        const QString path = showFile();
        OfflinePage* offline = open(path);
        QVERIFY(offline);
        QCOMPARE(f->prompts.requests.size(), 1);
        QVERIFY(f->prompts.requests.front().mustExist);
        QCOMPARE(w.windowTitle(), QStringLiteral("Offline: show.vsk"));
        QVERIFY(w.deviceTabs() && w.deviceTabs()->isVisibleTo(&w));
        QCOMPARE(w.deviceTabs()->count(), 2);
        QCOMPARE(w.deviceTabs()->tabText(1), QStringLiteral("&2 Offline: show.vsk"));
        QCOMPARE(w.deviceTabs()->currentIndex(), 1);
        QVERIFY(w.centralWidget() == &offline->page() || w.centralWidget() == w.clientScroll());
        // On a screen too small for the window it scrolls as a device's page does.
        if (qEnvironmentVariableIntValue("VESKAR_SCREEN_SCROLLS") == 1)
            QVERIFY(w.centralWidget() == w.clientScroll() &&
                    w.clientScroll()->isAncestorOf(&offline->page()));
        QVERIFY(sameSetting(settingOnPanel(offline->page()), aShow()));
        QCOMPARE(offline->page().Label3->text(), QStringLiteral("Offline"));
        QVERIFY(offline->page().cmdConnect->isHidden());
        // Its items, and none that needs the device.
        for (QAction* on : {w.OpenForEditing, w.Save, w.SendToDevice, w.ClosePreset})
            QVERIFY2(on->isEnabled(), qPrintable(on->text()));
        for (QAction* off : {w.Open, w.Open1, w.Refresh, w.Compare, w.RecallChanges})
            QVERIFY2(!off->isEnabled(), qPrintable(off->text()));
        // Not a device: not listed, not on the strip, not kept.
        QCOMPARE(w.deviceCount(), 1);
        QCOMPARE(w.devices().size(), 1);
        QVERIFY(!w.deviceStrip() || !w.deviceStrip()->isVisibleTo(&w));
        QVERIFY(!QSettings().childGroups().contains(QStringLiteral("Devices")));

        // The same file again shows the page it has.
        w.showDevice(0);
        QVERIFY(!w.shownOffline());
        QCOMPARE(w.windowTitle(), QStringLiteral("VESKAR24 Switcher"));
        QVERIFY(!w.Save->isEnabled() && !w.SendToDevice->isEnabled());
        QCOMPARE(open(path), offline);
        QCOMPARE(w.offlineCount(), 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Offline: show.vsk"));

        // A file that breaks the format opens nothing.
        QByteArray broken = encodePreset(aShow());
        broken.replace("\r\n 9\r\n", "\r\n 99\r\n");
        const QString bad = tmp.filePath(QStringLiteral("bad.vsk"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(broken) > 0);
        file.close();
        f->prompts.messages.clear();
        open(bad);
        QCOMPARE(w.offlineCount(), 1);
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages.front().contains(QStringLiteral("bad.vsk")));
    }

    // Ctrl+E asks for the file from anywhere on a device's page, the address
    // box included, before any device.
    void ctrlEAsksForAPreset() {
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.page().txtHost->setFocus();
        QTest::keyClick(w.page().txtHost, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(f->prompts.requests.size(), 1);
        QVERIFY(!w.shownOffline()); // cancelled
    }

    // Each change is a step: a route, a gain, a name however many letters
    // typed; Undo and Redo on the page shown take them back and again.
    void editsAreTakenBackAndMadeAgain() {
        VESKAR24form& w = *f->window;
        OfflinePage& offline = *open(showFile());
        QVERIFY(!w.UndoAction->isEnabled() && !w.RedoAction->isEnabled());

        byHand(offline, [](Panel& p) { p.setCrosspointValue(443, 1); });
        QTRY_COMPARE(w.UndoAction->text(), QStringLiteral("&Undo Input D12 to Output A3 on"));
        byHand(offline, [](Panel& p) { p.setGainEntry(ChannelsPerSide + 6, 2); });
        QTRY_COMPARE(w.UndoAction->text(), QStringLiteral("&Undo Output D7 gain +10"));
        QLineEdit* name = offline.page().controls().name(1);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Snare"));
        QTRY_COMPARE(w.UndoAction->text(), QStringLiteral("&Undo Input D2 name"));
        QVERIFY(offline.unsaved());

        QCoro::waitFor(w.undo()); // the whole name, not a letter
        QCOMPARE(offline.page().channelName(1), aShow().names[1]);
        QCOMPARE(w.RedoAction->text(), QStringLiteral("&Redo Input D2 name"));
        QCoro::waitFor(w.undo());
        QCOMPARE(offline.page().gainEntry(ChannelsPerSide + 6), NeutralGainEntry);
        QCoro::waitFor(w.undo());
        QCOMPARE(offline.page().crosspointValue(443), 0);
        QVERIFY(!w.UndoAction->isEnabled());
        QVERIFY(sameSetting(settingOnPanel(offline.page()), aShow()));
        QVERIFY(!offline.unsaved());

        QCoro::waitFor(w.redo());
        QCOMPARE(offline.page().crosspointValue(443), 1);
        QCoro::waitFor(w.redo());
        QCOMPARE(offline.page().gainEntry(ChannelsPerSide + 6), 2);
        QCOMPARE(w.RedoAction->text(), QStringLiteral("&Redo Input D2 name"));
        // A new change forgets what was taken back.
        byHand(offline, [](Panel& p) { p.setCrosspointValue(0, 0); });
        QTRY_COMPARE(w.UndoAction->text(), QStringLiteral("&Undo Input D1 to Output D1 off"));
        QVERIFY(!w.RedoAction->isEnabled());

        // The device's page has its own steps: none here.
        w.showDevice(0);
        QVERIFY(!w.UndoAction->isEnabled());
        QCoro::waitFor(w.undo());
        QCOMPARE(offline.page().crosspointValue(0), 0);
        w.showOffline(0);
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo Input D1 to Output D1 off"));
    }

    // However the operator makes a change (a click, Space, a screen reader's
    // toggle, the wheel or a key on a gain list, an address typed), it is one
    // step; Undo shows the file again and makes no step of its own.
    void aChangeHoweverMadeIsAStep_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("caption");
        const QString on = QStringLiteral("Input D12 to Output A3 on");
        const auto gain = [](int entry) {
            return QStringLiteral("Output D7 gain %1")
                .arg(QString::fromStdString(gainEntryText(entry)));
        };
        QTest::newRow("click") << "click" << on;
        QTest::newRow("space") << "space" << on;
        QTest::newRow("reader's toggle, on") << "reader" << on;
        QTest::newRow("reader's toggle, off")
            << "reader off" << QStringLiteral("Input D1 to Output D1 off");
        QTest::newRow("wheel on a gain list") << "wheel" << gain(NeutralGainEntry - 1);
        QTest::newRow("key on a gain list") << "key" << gain(NeutralGainEntry + 1);
        QTest::newRow("address typed") << "address" << QStringLiteral("Address");
    }
    void aChangeHoweverMadeIsAStep() {
        QFETCH(QString, how);
        QFETCH(QString, caption);
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        OfflinePage& offline = *open(showFile());
        DevicePage& page = offline.page();
        CrosspointGrid* grid = page.controls().grid();
        GainList* gain = page.controls().gain(ChannelsPerSide + 6);
        const int k = how == QLatin1String("reader off") ? 0 : crosspointIndex(12, 19);
        if (how == QLatin1String("click")) {
            const QPoint at = grid->cellRect(k).center();
            // Where the click lands on a screen too small for the page.
            if (QScrollArea* area = w.clientScroll(); area && area->widget()->isAncestorOf(grid)) {
                const QPoint in = grid->mapTo(area->widget(), at);
                area->ensureVisible(in.x(), in.y(), 200, 200);
            }
            QTest::mouseClick(grid, Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("space")) {
            grid->setFocus();
            grid->setCurrent(k);
            QTest::keyClick(grid, Qt::Key_Space);
        } else if (how.startsWith(QLatin1String("reader"))) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
            QVERIFY(face && face->child(k) && face->child(k)->actionInterface());
            face->child(k)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else if (how == QLatin1String("wheel")) {
            gain->setFocus();
            QTRY_VERIFY(gain->hasFocus());
            const QPointF inside(5, 5);
            QWheelEvent turn(inside, gain->mapToGlobal(inside), QPoint(), QPoint(0, 120),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(gain, &turn);
        } else if (how == QLatin1String("key")) {
            gain->setFocus();
            QTest::keyClick(gain, Qt::Key_Down);
        } else {
            page.txtHost->setFocus();
            page.txtHost->selectAll();
            QTest::keyClicks(page.txtHost, QStringLiteral("127.0.0.9"));
        }
        QTRY_COMPARE(w.UndoAction->text(), QStringLiteral("&Undo ") + caption);
        QVERIFY(offline.unsaved());
        QCoro::waitFor(w.undo());
        QVERIFY(sameSetting(settingOnPanel(page), aShow()));
        QTest::qWait(50); // what the page shows again is told too
        QVERIFY(!w.UndoAction->isEnabled());
        QCOMPARE(w.RedoAction->text(), QStringLiteral("&Redo ") + caption);
        QVERIFY(!offline.unsaved());
    }

    // Names imported on a preset opened for editing are its names, one step
    // Undo takes back whole, and go to no device.
    void importedNamesAreOneStep_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("caption");
        QStringList shown;
        for (const QString& name : aShow().names)
            shown << name;
        std::array<QString, NameCount> every;
        for (int n = 0; n < NameCount; ++n)
            every[static_cast<std::size_t>(n)] = QStringLiteral("Stem %1").arg(n + 1);
        QTest::newRow("every name") << namesToCsv(every) << QStringList(every.begin(), every.end())
                                    << QStringLiteral("48 changes");
        QStringList one = shown;
        one[ChannelsPerSide + 2] = QStringLiteral("IEM 3");
        QTest::newRow("one name") << QByteArray(NamesCsvHeader) + "\r\noutput,3,d3,IEM 3\r\n"
                                  << one << QStringLiteral("Output D3 name");
        QStringList two = shown;
        two[0] = QStringLiteral("Bass DI");
        two[11] = QStringLiteral("Vox, \"lead\"");
        QTest::newRow("two names")
            << QByteArray(NamesCsvHeader) + "\r\ninput,1,d1,Bass DI\r\n"
                                            "input,12,d12,\"Vox, \"\"lead\"\"\"\r\n"
            << two << QStringLiteral("2 changes");
    }
    void importedNamesAreOneStep() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, names);
        QFETCH(QString, caption);
        VESKAR24form& w = *f->window;
        QVERIFY(f->connectAndLoad());
        const PresetSetting device = settingOnPanel(w.page());
        OfflinePage& offline = *open(showFile());
        const QString path = tmp.filePath(QStringLiteral("names.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(csv) == csv.size());
        file.close();
        f->device.clearReceived();
        f->prompts.answers << path;
        w.ImportNamesAction->trigger();
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join('\n')));
        for (int n = 0; n < NameCount; ++n)
            QCOMPARE(offline.page().channelName(n), names.at(n));
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo ") + caption);
        QTest::qWait(50); // nothing more comes of it later
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo ") + caption);
        QVERIFY(offline.unsaved());
        QCoro::waitFor(w.undo());
        QVERIFY(sameSetting(settingOnPanel(offline.page()), aShow()));
        QVERIFY(!w.UndoAction->isEnabled());
        QVERIFY(!offline.unsaved());
        QVERIFY(f->waitForLines(1, 300) == false);
        QVERIFY(f->sentLines().isEmpty());
        QVERIFY(sameSetting(settingOnPanel(w.page(0)), device));
    }

    // The patch sheet of a preset opened for editing is of what its page
    // shows, saved or not, under its file's name and address: not the
    // device's beside it.
    void patchSheetIsThePresets_data() {
        QTest::addColumn<bool>("edited");
        QTest::newRow("as opened") << false;
        QTest::newRow("edited, not saved") << true;
    }
    void patchSheetIsThePresets() {
        QFETCH(bool, edited);
        VESKAR24form& w = *f->window;
        QVERIFY(f->connectAndLoad());
        w.page().setChannelName(4, QStringLiteral("Device Only"));
        OfflinePage& offline = *open(showFile());
        if (edited)
            byHand(offline, [](Panel& p) {
                p.setCrosspointValue(crosspointIndex(12, 19), 1);
                p.setChannelName(11, QStringLiteral("Vox Lead"));
            });
        const QString pdf = tmp.filePath(QStringLiteral("sheet.pdf"));
        f->prompts.answers << pdf;
        QCoro::waitFor(w.exportPatchSheet());
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join('\n')));
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext (poppler-utils) did not read the sheet");
        const QString flat = squeezed(text);
        QVERIFY(flat.contains(QStringLiteral("Patch sheet: show.vsk")));
        QVERIFY(flat.contains(QStringLiteral("Address: 127.0.0.7")));
        PatchSheet expected;
        expected.preset = offline.setting();
        QCOMPARE(expected.preset.names[11],
                 edited ? QStringLiteral("Vox Lead") : aShow().names[11]);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& name : expected.preset.names)
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString& line) { return line.contains(name); }),
                     qPrintable(name));
        for (int out = 1; out <= ChannelsPerSide; ++out) {
            const QString route = squeezed(routeLine(expected, out));
            QVERIFY2(flat.contains(route), qPrintable(route));
        }
        QVERIFY(!flat.contains(QStringLiteral("Device Only")));
    }

    // Save writes the whole file where it was opened, with no dialog; a
    // write that fails says so and leaves the old file as it was.
    void saveWritesTheFileWhole() {
        VESKAR24form& w = *f->window;
        const QString path = showFile();
        OfflinePage& offline = *open(path);
        byHand(offline, [](Panel& p) {
            p.setCrosspointValue(443, 1);
            p.setChannelName(5, QStringLiteral("Vox, \"lead\""));
            p.setHostText(QStringLiteral("127.0.0.8"));
        });
        f->prompts.requests.clear();
        w.Save->trigger();
        QVERIFY(f->prompts.requests.isEmpty());
        QVERIFY(f->prompts.messages.isEmpty());
        QVERIFY(!offline.unsaved());
        const PresetRead read = readPreset(bytesOf(path));
        QVERIFY(read);
        QVERIFY(sameSetting(*read.setting, settingOnPanel(offline.page())));
        QCOMPARE(read.setting->crosspoints[443], 1);
        QCOMPARE(read.setting->names[5], QStringLiteral("Vox, \"lead\""));
        QCOMPARE(read.setting->host, QStringLiteral("127.0.0.8"));
        QCOMPARE(offline.page().lastNote(), QStringLiteral("Saved show.vsk"));

        const QByteArray before = bytesOf(path);
        byHand(offline, [](Panel& p) { p.setCrosspointValue(444, 1); });
        {
            const test::FileSizeLimit full(64);
            w.Save->trigger();
        }
        QCOMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages.front().contains(path));
        QCOMPARE(bytesOf(path), before);
        QVERIFY(offline.unsaved());
    }

    // Closing a page, or the window, with changes not saved asks: Save
    // writes them and closes, Discard closes, Cancel keeps it open.
    void closingAsks_data() {
        QTest::addColumn<bool>("window");
        QTest::addColumn<UnsavedAnswer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        for (const bool window : {false, true}) {
            const char* what = window ? "window" : "page";
            QTest::addRow("%s, save", what) << window << UnsavedAnswer::Save << true << true;
            QTest::addRow("%s, discard", what) << window << UnsavedAnswer::Discard << true << false;
            QTest::addRow("%s, cancel", what) << window << UnsavedAnswer::Cancel << false << false;
        }
    }
    void closingAsks() {
        QFETCH(bool, window);
        QFETCH(UnsavedAnswer, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList asked;
        w.askUnsaved = [&asked, answer](QString fileName) {
            asked << fileName;
            return answerAtOnce(answer);
        };
        // A page with nothing to lose closes without a word.
        open(test::writePreset(tmp, QStringLiteral("other.vsk"), aShow()));
        QVERIFY(QCoro::waitFor(w.closeOffline(0)));
        QVERIFY(asked.isEmpty());

        const QString path = showFile();
        const QByteArray before = bytesOf(path);
        OfflinePage& offline = *open(path);
        byHand(offline, [](Panel& p) { p.setCrosspointValue(443, 1); });
        w.showDevice(0); // asked about, it is shown
        if (window)
            w.close();
        else
            QCoro::waitFor(w.closeOffline(0));
        QCOMPARE(asked, QStringList{QStringLiteral("show.vsk")});
        QCOMPARE(bytesOf(path) != before, written);
        if (written)
            QCOMPARE(readPreset(bytesOf(path)).setting->crosspoints[443], 1);
        QCOMPARE(w.offlineCount(), closes ? 0 : 1);
        if (window)
            QTRY_COMPARE(w.isVisible(), !closes);
        if (!closes) {
            QVERIFY(w.shownOffline());
            QVERIFY(w.shownOffline()->unsaved());
        } else {
            QVERIFY(!w.shownOffline());
            QCOMPARE(w.windowTitle(), QStringLiteral("VESKAR24 Switcher"));
        }
    }

    // The real box asks; the window going under it, or Escape, leaves the
    // preset open and nothing resumed that touches what has gone.
    void theBoxAsksAndGoesWithTheWindow() {
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        OfflinePage& offline = *open(showFile());
        byHand(offline, [](Panel& p) { p.setCrosspointValue(443, 1); });
        w.close();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = w.findChild<QMessageBox*>(QStringLiteral("UnsavedChanges"))) &&
                    box->isVisible());
        QVERIFY(box->text().contains(QStringLiteral("show.vsk")));
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(!w.findChild<QMessageBox*>(QStringLiteral("UnsavedChanges")));
        QVERIFY(w.isVisible());
        QCOMPARE(w.offlineCount(), 1);
        w.close();
        QTRY_VERIFY(w.findChild<QMessageBox*>(QStringLiteral("UnsavedChanges")));
        f->window.reset();
    }

    // Nothing reaches a device while a preset is edited, saved and its
    // steps taken back, though a device is connected beside it.
    void nothingIsSentWhileEditing() {
        VESKAR24form& w = *f->window;
        QVERIFY(f->connectAndLoad());
        const PresetSetting device = settingOnPanel(w.page());
        f->device.clearReceived();
        OfflinePage& offline = *open(showFile());
        for (int k : {1, 2, 443, 575})
            byHand(offline, [k](Panel& p) { p.setCrosspointValue(k, 1); });
        byHand(offline, [](Panel& p) {
            p.setGainEntry(3, 0);
            p.setGainEntry(40, 24);
            p.setChannelName(0, QStringLiteral("Vox"));
        });
        QCoro::waitFor(w.undo());
        QCoro::waitFor(w.redo());
        w.Save->trigger();
        QVERIFY(f->waitForLines(1, 300) == false);
        QVERIFY(f->sentLines().isEmpty());
        QVERIFY(sameSetting(settingOnPanel(w.page(0)), device));
    }

    // Send to Device recalls the page on the device as Recall Changes Only
    // does: read first, only what differs in the safe order, read again,
    // one step of the device's, an output it protects kept as it is; the
    // names go with it.
    void sendToDeviceSendsOnlyTheChanges_data() {
        QTest::addColumn<int>("protectedOutput");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("nothing protected")
            << 0 << QStringList{"status", "D 1>D 1Off", "D 1>D 2On", "O D 7=+10", "status"};
        QTest::newRow("output D2 protected")
            << 2 << QStringList{"status", "D 1>D 1Off", "O D 7=+10", "status"};
    }
    void sendToDeviceSendsOnlyTheChanges() {
        QFETCH(int, protectedOutput);
        QFETCH(QStringList, sent);
        VESKAR24form& w = *f->window;
        QVERIFY(f->connectAndLoad());
        for (int k : {0, 25})
            w.page().setCrosspointValue(k, 1);
        w.page().setGainEntry(0, 9);
        QTRY_VERIFY(!w.controller().link().pending().anyPending());
        if (protectedOutput)
            w.controller().toggleProtection(protectedOutput);
        // The show differs from the device in two routes, one gain and a name.
        OfflinePage& offline = *open(showFile());
        byHand(offline, [](Panel& p) {
            p.setCrosspointValue(0, 0);
            p.setCrosspointValue(24, 1);
            p.setGainEntry(ChannelsPerSide + 6, 2);
        });
        f->device.clearReceived();
        QCoro::waitFor(w.sendToDevice());
        QCOMPARE(f->sentLines(), sent);
        if (!protectedOutput)
            QCOMPARE(offline.page().lastNote(), QStringLiteral("Sent show.vsk to 127.0.0.1"));
        QCOMPARE(w.page(0).crosspointValue(24), protectedOutput ? 0 : 1);
        QCOMPARE(w.page(0).channelName(0), QStringLiteral("Kick"));
        QCOMPARE(w.page(0).hostText(), QStringLiteral("127.0.0.1")); // its address is not used
        QVERIFY(w.shownOffline());                                   // the page stays in view
        w.showDevice(0);
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo Send show.vsk"));
    }

    // A device that has not reported, or is busy, gets nothing: a note says why.
    void sendToDeviceRefused_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("note");
        QTest::newRow("not connected")
            << false << QStringLiteral("Not sent: 127.0.0.1 is not connected.");
        QTest::newRow("busy") << true << QStringLiteral("Not sent to 127.0.0.1: ");
    }
    void sendToDeviceRefused() {
        QFETCH(bool, connected);
        QFETCH(QString, note);
        VESKAR24form& w = *f->window;
        if (connected) {
            QVERIFY(f->connectAndLoad());
            // A recall under way: it waits for the device's report.
            f->prompts.answers << showFile();
            w.RecallChanges->trigger();
            QVERIFY(w.controller().busy());
        } else {
            f->aimAtSimulator();
        }
        OfflinePage& offline = *open(test::writePreset(tmp, QStringLiteral("show.vsk"), aShow()));
        byHand(offline, [](Panel& p) { p.setCrosspointValue(443, 1); });
        f->device.clearReceived();
        QCoro::waitFor(w.sendToDevice());
        QVERIFY2(offline.page().lastNote().startsWith(note), qPrintable(offline.page().lastNote()));
        if (connected) {
            QTRY_COMPARE(w.controller().running(), 0);
            QVERIFY(!f->sentLines().contains(QStringLiteral("D 12>A 3On")));
        } else {
            QVERIFY(f->sentLines().isEmpty());
        }
    }

    // Beside other devices the operator picks the one it goes to.
    void sendToDeviceAsksWhichDevice() {
        VESKAR24form& w = *f->window;
        QVERIFY(f->connectAndLoad());
        stage = sim::DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                                 f->device.port());
        QVERIFY(stage);
        QVERIFY(w.addDevice({QStringLiteral("127.0.0.2"), QStringLiteral("Stage")},
                            QStringLiteral("FOH"))
                    .isEmpty());
        w.page(1).txtPort->setText(QString::number(stage->port()));
        w.page(1).cmdConnect->click();
        QTRY_VERIFY(w.controller(1).reported());
        QStringList offered;
        w.askSendTarget = [&offered](QString, QStringList devices, int) {
            offered = devices;
            return chooseAtOnce(1);
        };
        OfflinePage& offline = *open(showFile());
        QCOMPARE(w.deviceTabs()->tabText(2), QStringLiteral("&3 Offline: show.vsk"));
        QVERIFY(w.deviceStrip()->isVisibleTo(&w));
        f->device.clearReceived();
        stage->clearReceived();
        QCoro::waitFor(w.sendToDevice());
        QCOMPARE(offered, (QStringList{"FOH", "Stage"}));
        QVERIFY(f->sentLines().isEmpty());
        QVERIFY(stage->received().contains(QStringLiteral("D 1>D 1On")));
        QCOMPARE(offline.page().lastNote(), QStringLiteral("Sent show.vsk to Stage"));
    }
};

QTEST_MAIN(TestOffline)
#include "tst_offline.moc"
