/*
 * Drives the scenes dock of the real panel window against the simulated device. Scene files
 * written into a temporary folder appear in the dock's list, and Go, Next, Previous, keys and
 * remote sceneRecall calls recall them. The tests then read back the device state, the lines sent,
 * the note line, the event log and the undo text. Each test gets a fresh fixture and folder from
 * init, and settings are redirected to a temporary directory. Remote calls are either awaited with
 * QCoro::waitFor or checked with refusedAtOnce, which separates a refusal from a recall still
 * under way.
 */
#include "app/command_line.h"
#include "app/scene_dock.h"
#include "presets/preset_file.h"
#include "presets/preset_slot.h"
#include "presets/save_preset.h"
#include "support/panel_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace veskar;
using test::PanelFixture;

namespace {

// A remote sender, as the remote control names one.
const Actor RemoteSender = Actor::remote(QStringLiteral("127.0.0.1:9000"));

// A remote recall refused before anything is sent: the reason, known as the
// call returns.
std::optional<QString> refusedAtOnce(QCoro::Task<std::optional<QString>> recall) {
    // A task that has not finished has started work instead of refusing, so it yields "still
    // running" rather than a reason. For a finished task the empty optional of a success becomes
    // "done", and any refusal reason is returned as it stands.
    if (!recall.isReady())
        return QStringLiteral("still running");
    // Reached only for a finished task, so waitFor just hands over its value.
    return QCoro::waitFor(recall).value_or(QStringLiteral("done"));
}

// A failed QVERIFY2 here returns from this helper only, not from the calling test. The file is
// closed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// The accessible text of a row, which can differ from its shown text, as in "Scene 2, last
// recalled".
QString accessibleText(QListWidget* list, int row) {
    return list->item(row)->data(Qt::AccessibleTextRole).toString();
}

} // namespace

// View > Scenes on the real window against the simulator: Go recalls the
// selected scene's changes only and moves on; a bad scene is refused; the
// list follows its folder; closed, the window is as it always was.
class TestScenes : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private Q_SLOTS:
    // All QSettings of this run go to a temporary directory, so the tests never read or write the
    // user's own settings.
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    // Cleared first, so that no saved Scenes/Open state or folder carries over from the test
    // before.
    void init() {
        QSettings().clear();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // The folder setting is in place before the fixture builds its window, so the dock lists
        // this test's folder.
        QSettings().setValue(QStringLiteral("Scenes/Folder"), folder->path());
        f = std::make_unique<PanelFixture>();
        dock = f->window->sceneDock();
        // The dock starts hidden because init cleared any saved open state.
        QVERIFY(dock && dock->isHidden());
    }
    void cleanup() {
        // The fixture goes first, so the window is gone before its scene folder is removed.
        f.reset();
        folder.reset();
    }

    void goRecallsTheSelectedSceneAndMovesOn() {
        QVERIFY(f->connectAndLoad());
        f->window->page().setCrosspointValue(0, 1);
        // Panel and device agree on the extra route before the scenes are derived from the panel.
        QTRY_VERIFY(!f->window->controller().link().pending().anyPending());
        // Two scenes apart from the device's setting, and a third after them.
        PresetSetting first = settingOnPanel(f->window->page());
        first.crosspoints[1] = 1;
        first.gains[0] = 9;
        PresetSetting second = settingOnPanel(f->window->page());
        // Guards that each of the edits below really changes something.
        QVERIFY(!second.crosspoints[100] && second.crosspoints[0] && second.gains[30] != 2);
        // Against the device, this scene makes three changes: crosspoint 0 off, crosspoint 100 on
        // and gain 30. The name is not counted, which gives the "3 changes" of the note below.
        second.crosspoints[0] = 0;
        second.crosspoints[100] = 1;
        second.gains[30] = 2;
        second.names[3] = QStringLiteral("Choir");
        writeFile(folder->filePath("Scene 1.vsk"), encodePreset(first));
        writeFile(folder->filePath("Scene 2.vsk"), encodePreset(second));
        // "Scene 10" is expected after "Scene 2" below, so the list orders the numbers within
        // names by value rather than character by character.
        writeFile(folder->filePath("Scene 10.vsk"), encodePreset(first));
        QStringList recalled;
        QObject::connect(&f->window->controller(), &DeviceController::sceneRecalled,
                         f->window.get(), [&](const QString& name) { recalled << name; });

        f->window->ScenesAction->trigger();
        QVERIFY(!dock->isHidden());
        QListWidget* list = dock->list;
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QStringLiteral("Scene 10"));
        // Go stays disabled until a row is current.
        QVERIFY(dock->goButton->isEnabled() == false); // nothing selected yet
        // From no current row, the first Next selects row 0 and the second row 1.
        dock->nextButton->click();
        dock->nextButton->click();
        QCOMPARE(list->currentRow(), 1);
        f->device.clearReceived();
        // Return on the list is a Go for the current row.
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(f->window->controller().running(), 0); // the cue has ended

        const sim::DeviceState& held = f->device.state();
        // Every crosspoint is compared, not only the changed ones, so a stray change would fail
        // too.
        for (int k = 0; k < CrosspointCount; ++k)
            QVERIFY2(held.crosspoints[static_cast<std::size_t>(k)] ==
                         (second.crosspoints[static_cast<std::size_t>(k)] == 1),
                     qPrintable(QString::number(k)));
        for (int g = 0; g < GainCount; ++g)
            QCOMPARE(held.gains[static_cast<std::size_t>(g)],
                     second.gains[static_cast<std::size_t>(g)]);
        // Changes only: there is no "All Off", and after the clear the recall's first line asks
        // the device for its status.
        QVERIFY(!f->sentLines().contains(QStringLiteral("All Off")));
        QCOMPARE(f->sentLines().constFirst(), QStringLiteral("status"));
        // Told on the window's note line, logged; no box waits for a key.
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: 3 changes, the device matches"));
        QCOMPARE(f->window->page().NoteLine->text(), f->window->page().lastNote());
        QVERIFY(f->window->page().Text4->isHidden());
        QVERIFY(!f->window->eventLog().lines().filter(f->window->page().lastNote()).isEmpty());
        QCOMPARE(f->window->page().controls().name(3)->text(), QStringLiteral("Choir"));
        QCOMPARE(recalled, QStringList{"Scene 2"});

        // Marked as last recalled, the next scene selected, one undo step, logged.
        QCOMPARE(list->currentRow(), 2);
        // The last recalled row carries the marker prefix and a bold font, and only that row does.
        QVERIFY(list->item(1)->text().startsWith(QStringLiteral("\u25b6")));
        QVERIFY(list->item(1)->font().bold());
        QCOMPARE(accessibleText(list, 1), QStringLiteral("Scene 2, last recalled"));
        QCOMPARE(accessibleText(list, 0), QStringLiteral("Scene 1"));
        QCOMPARE(f->window->UndoAction->text(), QStringLiteral("&Undo Recall \u201cScene 2\u201d"));
        QVERIFY(f->window->eventLog().lines().filter(QStringLiteral("Scene 2")).size() >= 1);
        const QString logged =
            f->window->eventLog().lines().filter(QStringLiteral("Scene 2")).first();
        // A recall from the list is logged with the window's origin word.
        QVERIFY2(logged.contains(originWord(Origin::Window)), qPrintable(logged));

        // The remote control's road: by name, Previous and Next.
        f->prompts.messages.clear();
        // The remote road by name: Scene 1 adds crosspoint 1 and gain 0 at 9 and keeps crosspoint
        // 0 on. The selection then moves to row 1, after Scene 1, and the marker to row 0.
        const std::optional<QString> error =
            QCoro::waitFor(f->window->sceneRecall(QStringLiteral("Scene 1"), RemoteSender));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QVERIFY(held.crosspoints[1] && held.gains[0] == 9 && held.crosspoints[0]);
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("\u25b6")));
        QVERIFY(!list->item(1)->text().startsWith(QStringLiteral("\u25b6")));
        // Previous steps from row 1 to 0, and two Nexts step on to row 2.
        f->window->scenePrevious();
        QCOMPARE(list->currentRow(), 0);
        f->window->sceneNext();
        f->window->sceneNext();
        QCOMPARE(list->currentRow(), 2);
        // An unknown name is refused before anything is sent, and the reason names it.
        const std::optional<QString> unknown =
            refusedAtOnce(f->window->sceneRecall(QStringLiteral("Scene 3"), RemoteSender));
        QVERIFY(unknown && unknown->contains(QStringLiteral("Scene 3")));
        // sceneRecalled fires only for recalls that ended, once for each.
        QCOMPARE(recalled, (QStringList{"Scene 2", "Scene 1"}));
    }

    // A device that answers "OK" but keeps a route as it was has not reached
    // the scene: the Go says so, and nobody is told the scene was recalled.
    void aSceneTheDeviceDidNotTakeIsNotDone() {
        QVERIFY(f->connectAndLoad());
        PresetSetting scene = settingOnPanel(f->window->page());
        // Picks a route that is off on the panel, so that the scene turns it on.
        const int stuck = scene.crosspoints[7] ? 8 : 7;
        scene.crosspoints[static_cast<std::size_t>(stuck)] = 1;
        writeFile(folder->filePath("Stuck.vsk"), encodePreset(scene));
        sim::Faults faults;
        // The simulator answers every change but leaves this crosspoint as it was.
        faults.stuckCrosspoints = {stuck};
        f->device.setFaults(faults);
        QStringList recalled;
        QObject::connect(&f->window->controller(), &DeviceController::sceneRecalled,
                         f->window.get(), [&](const QString& name) { recalled << name; });
        const std::optional<QString> why =
            QCoro::waitFor(f->window->sceneRecall(QStringLiteral("Stuck"), RemoteSender));
        // The recall compares the device with the scene afterwards and refuses with a count of one
        // difference, so sceneRecalled is never emitted.
        QVERIFY(why);
        QVERIFY2(why->contains(QStringLiteral("1 difference")), qPrintable(*why));
        QVERIFY(recalled.isEmpty());
        QVERIFY(!f->device.state().crosspoints[static_cast<std::size_t>(stuck)]);
    }

    // A file that fails the preset check is shown as such; Go refuses it with
    // the File menu's own words on the note line, sends nothing and moves on,
    // so that the next Go plays the scene after it.
    void aBadSceneIsShownRefusedAndPassed() {
        QVERIFY(f->connectAndLoad());
        QByteArray bad = encodePreset(settingOnPanel(f->window->page()));
        // Losing the last third of the file makes it fail the preset check.
        bad.chop(bad.size() / 3);
        writeFile(folder->filePath("broken.vsk"), bad);
        PresetSetting good = settingOnPanel(f->window->page());
        good.crosspoints[7] = 1;
        writeFile(folder->filePath("good.vsk"), encodePreset(good));
        f->window->setScenesOpen(true);
        QListWidget* list = dock->list;
        // Both files are listed, and "broken" sorts first.
        QCOMPARE(list->count(), 2);
        QListWidgetItem* item = list->item(0);
        // A bad row gets an icon, a tooltip giving the failing line, that tooltip in its
        // accessible text, and the palette's disabled text colour.
        QVERIFY(!item->icon().isNull());
        QVERIFY(item->toolTip().startsWith(QStringLiteral("Line ")));
        QVERIFY(accessibleText(list, 0).contains(item->toolTip()));
        QCOMPARE(item->foreground().color(),
                 dock->palette().color(QPalette::Disabled, QPalette::Text));

        // What File > Recall Changes Only says of the same file.
        f->prompts.answers << folder->filePath("broken.vsk");
        f->window->RecallChanges->trigger();
        QCOMPARE(f->prompts.messages.size(), 1);
        const QString fileMenuRefusal = f->prompts.messages.takeFirst();

        f->device.clearReceived();
        list->setCurrentRow(0);
        QVERIFY(dock->goButton->isEnabled());
        // Go on the bad row shows the refusal on the note line instead of a box, sends nothing and
        // still moves the selection on.
        dock->goButton->click();
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(), fileMenuRefusal);
        QVERIFY(f->sentLines().isEmpty());
        QCOMPARE(list->currentRow(), 1); // moved on
        QVERIFY(!list->item(0)->text().startsWith(QStringLiteral("\u25b6")));
        // Space is a Go as well, and this one plays the good scene after the bad one.
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_VERIFY(f->device.state().crosspoints[7]);
        QVERIFY(list->item(1)->text().startsWith(QStringLiteral("\u25b6")));

        // Asked remotely: the reason comes back, no box on the panel.
        QCOMPARE(refusedAtOnce(f->window->sceneRecall(QStringLiteral("broken"), RemoteSender)),
                 std::optional(list->item(0)->toolTip()));
        QVERIFY(f->prompts.messages.isEmpty());
        // The refusal is the log's newest line.
        QVERIFY(f->window->eventLog().lines().constLast().contains(QStringLiteral("refused")));
    }

    // One key per cue: each Go runs to its end without a box to close, so
    // three presses of Space end at the third scene.
    void threeGosEndAtTheThirdScene() {
        QVERIFY(f->connectAndLoad());
        // Cue n turns on only crosspoint n × 30, so the three cues hold 30, 60 and 90.
        for (int n = 1; n <= 3; ++n) {
            PresetSetting scene = settingOnPanel(f->window->page());
            for (int k = 0; k < CrosspointCount; ++k)
                scene.crosspoints[static_cast<std::size_t>(k)] = 0;
            scene.crosspoints[static_cast<std::size_t>(n * 30)] = 1;
            writeFile(folder->filePath(QStringLiteral("Cue %1.vsk").arg(n)), encodePreset(scene));
        }
        f->window->setScenesOpen(true);
        dock->list->setCurrentRow(0);
        for (int n = 1; n <= 3; ++n) {
            QTest::keyClick(dock->list, Qt::Key_Space);
            // Each key waits until the procedure has ended; a Go while one runs would be ignored.
            QTRY_VERIFY(!f->window->controller().link().inProcedure());
        }
        QVERIFY(f->prompts.messages.isEmpty());
        const sim::DeviceState& held = f->device.state();
        // Only the third cue's route, 90, remains on.
        QVERIFY(held.crosspoints[90] && !held.crosspoints[60] && !held.crosspoints[30]);
        QVERIFY(dock->list->item(2)->text().startsWith(QStringLiteral("\u25b6")));
        QCOMPARE(f->window->UndoAction->text(), QStringLiteral("&Undo Recall \u201cCue 3\u201d"));
        // Enter on a focused button presses it.
        QCOMPARE(dock->list->currentRow(), 2);
        // A focused dock button takes Return as a press, and Previous steps from row 2 to 1.
        dock->previousButton->setFocus();
        QTest::keyClick(dock->previousButton, Qt::Key_Return);
        QCOMPARE(dock->list->currentRow(), 1);
    }

    // A second Go while a cue runs is ignored with a note: no box opens in
    // the cue's wait, and the first cue goes on to its end. The cue marker
    // has moved as it started, and its progress shows.
    void aSecondGoWhileOneRunsIsIgnored() {
        // A 60 ms delay on each acknowledgement keeps the cue running long enough to press a
        // second Go while it runs.
        sim::Faults slow;
        slow.acknowledgeDelayMs = 60;
        // The fixture from init is replaced, and the dock pointer must be read again from the new
        // window.
        f = std::make_unique<PanelFixture>(slow);
        dock = f->window->sceneDock();
        QVERIFY(f->connectAndLoad());
        PresetSetting cue = settingOnPanel(f->window->page());
        // Cue 1 has four changes, which the progress "of 4" and the closing note count. Cue 2
        // equals the panel.
        for (const int k : {3, 40, 77, 300})
            cue.crosspoints[static_cast<std::size_t>(k)] = 1;
        writeFile(folder->filePath("Cue 1.vsk"), encodePreset(cue));
        writeFile(folder->filePath("Cue 2.vsk"), encodePreset(settingOnPanel(f->window->page())));
        f->window->setScenesOpen(true);
        dock->list->setCurrentRow(0);
        f->device.clearReceived();

        bool secondWent = true;
        QString progress;
        int rowDuring = -1;
        QTimer poll;
        poll.setInterval(5);
        // The poll fires every 5 ms and acts once, while the cue is in its procedure.
        connect(&poll, &QTimer::timeout, this, [&] {
            // Once the cue has sent its first change.
            if (f->sentLines().size() < 2 || !f->window->controller().link().inProcedure())
                return;
            poll.stop();
            progress = f->window->page().NoteLine->text();
            rowDuring = dock->list->currentRow();
            const auto why = refusedAtOnce(f->window->sceneGo(Actor::window()));
            // A refusal gives a reason other than "done" or "still running", so secondWent turns
            // false only when the second Go was turned away.
            secondWent = why == QStringLiteral("done") || why == QStringLiteral("still running");
        });
        poll.start();
        QTest::keyClick(dock->list, Qt::Key_Space);
        // The key starts the cue and returns; the cue goes on.
        QTRY_VERIFY(!poll.isActive());
        QTRY_COMPARE(dock->progressLabel->text(), QStringLiteral("Cue 1: done"));

        QVERIFY(!secondWent);
        QVERIFY(f->prompts.messages.isEmpty());
        QVERIFY2(progress.startsWith(QStringLiteral("Cue 1: ")) && progress.endsWith(" of 4"),
                 qPrintable(progress));
        // The selection had already moved to row 1 when the cue started.
        QCOMPARE(rowDuring, 1);
        QCOMPARE(dock->list->currentRow(), 1);
        const sim::DeviceState& held = f->device.state();
        for (const int k : {3, 40, 77, 300})
            QVERIFY(held.crosspoints[static_cast<std::size_t>(k)]);
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: 4 changes, the device matches"));
        // The ignored Go leaves a slot-taken note in the log.
        QVERIFY(!f->window->eventLog()
                     .lines()
                     .filter(slotTakenMessage(QStringLiteral("Go")))
                     .isEmpty());
        // The list tells of its cues only: an undo's progress stays off it.
        QCOMPARE(dock->progressLabel->text(), QStringLiteral("Cue 1: done"));
        // The undo runs its own procedure, and the dock's progress label must keep the cue's last
        // words.
        f->window->UndoAction->trigger();
        QTRY_VERIFY(!f->device.state().crosspoints[3]);
        QCOMPARE(dock->progressLabel->text(), QStringLiteral("Cue 1: done"));
    }

    void theListFollowsItsFolder() {
        // The list reads the folder when it opens and then follows files that are added or removed
        // without a reopen.
        writeFile(folder->filePath("a.vsk"), encodePreset(PresetSetting{}));
        f->window->setScenesOpen(true);
        QCOMPARE(dock->list->count(), 1);
        writeFile(folder->filePath("b.vsk"), encodePreset(PresetSetting{}));
        QTRY_COMPARE(dock->list->count(), 2);
        QCOMPARE(dock->list->item(1)->text(), QStringLiteral("b"));
        QVERIFY(QFile::remove(folder->filePath("a.vsk")));
        QTRY_COMPARE(dock->list->count(), 1);
        QCOMPARE(dock->list->item(0)->text(), QStringLiteral("b"));
    }

    // Go is deliberate: a key held down is one Go, and a Go while Connect
    // waits for the device sends nothing.
    void aHeldKeyIsOneGo() {
        QVERIFY(f->connectAndLoad());
        PresetSetting first = settingOnPanel(f->window->page());
        first.crosspoints[1] = 1;
        PresetSetting second = first;
        second.crosspoints[2] = 1;
        writeFile(folder->filePath("a.vsk"), encodePreset(first));
        writeFile(folder->filePath("b.vsk"), encodePreset(second));
        QStringList recalled;
        QObject::connect(&f->window->controller(), &DeviceController::sceneRecalled,
                         f->window.get(), [&](const QString& name) { recalled << name; });
        f->window->setScenesOpen(true);
        dock->list->setCurrentRow(0);
        QTest::keyClick(dock->list, Qt::Key_Space);
        // The first real press recalls "a" and moves the selection to "b".
        QTRY_COMPARE(f->window->controller().running(), 0); // the cue has ended
        QCOMPARE(recalled, QStringList{"a"});
        QCOMPARE(dock->list->currentRow(), 1);
        f->device.clearReceived();
        for (const int key : {Qt::Key_Space, Qt::Key_Return}) {
            // The final argument marks the event as autorepeat. Repeated Space or Return presses
            // are ignored, so nothing is sent and "b" is not recalled.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(dock->list, &repeat);
        }
        QCOMPARE(recalled, QStringList{"a"});
        QVERIFY(f->sentLines().isEmpty());
        QVERIFY(!f->device.state().crosspoints[2]);

        // Connect again; halfway through its wait of a second, Go.
        LinkTimings timings = f->timings;
        // The connect waits one second for the device, and the single shot at 500 ms lands inside
        // that wait.
        timings.connectWaitMs = 1000;
        f->window->controller().link().setTimings(timings);
        bool went = true;
        QTimer::singleShot(500, this, [&] {
            const auto why = refusedAtOnce(f->window->sceneGo(Actor::window()));
            went = why == QStringLiteral("done") || why == QStringLiteral("still running");
        });
        f->device.clearReceived();
        QVERIFY(f->connectAndLoad());
        // The Go inside the connect's wait was refused; the device got only the connect's two
        // lines and stays quiet after them.
        QVERIFY(!went);
        QTRY_COMPARE(f->sentLines(), (QStringList{"ackon", "status"}));
        f->expectQuiet(100);
        QVERIFY(!f->device.state().crosspoints[2]);
    }

    // Until the device has reported Go and Save wait, as the File items do.
    void goWaitsForTheDevice() {
        writeFile(folder->filePath("a.vsk"), encodePreset(PresetSetting{}));
        f->window->setScenesOpen(true);
        dock->list->setCurrentRow(0);
        // Without a connected device Go and Save are disabled, a key does nothing, and a remote
        // recall is refused with "Please Connect".
        QVERIFY(!dock->goButton->isEnabled());
        QVERIFY(!dock->saveButton->isEnabled());
        QTest::keyClick(dock->list, Qt::Key_Space);
        QCOMPARE(refusedAtOnce(f->window->sceneRecall(QStringLiteral("a"), RemoteSender)),
                 std::optional(QStringLiteral("Please Connect")));
        QVERIFY(f->prompts.messages.isEmpty());
        QVERIFY(f->sentLines().isEmpty());
        QVERIFY(f->connectAndLoad());
        QVERIFY(dock->goButton->isEnabled());
        QVERIFY(dock->saveButton->isEnabled());
    }

    void saveCurrentAsSceneNeverReplacesWithoutAsking() {
        QVERIFY(f->connectAndLoad());
        f->window->setScenesOpen(true);
        QStringList names{QStringLiteral("Interval"), QStringLiteral("Interval"),
                          QStringLiteral("bad/name")};
        // The dialogs are replaced by scripted answers: names are taken in order, and every
        // replace question is answered No.
        dock->askName = [&]() -> QCoro::Task<std::optional<QString>> {
            co_return names.takeFirst();
        };
        QStringList asked;
        dock->askReplace = [&](QString name) -> QCoro::Task<bool> {
            asked << name;
            co_return false;
        };
        dock->saveButton->click();
        QTRY_COMPARE(dock->list->count(), 1);
        QCOMPARE(dock->list->item(0)->text(), QStringLiteral("Interval"));
        QFile saved(folder->filePath("Interval.vsk"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The first save writes exactly the panel's setting under the given name.
        QCOMPARE(saved.readAll(), encodePreset(settingOnPanel(f->window->page())));
        saved.close();

        // Toggles crosspoint 5 between 0 and 1, so a second save of "Interval" would differ from
        // the file.
        f->window->page().setCrosspointValue(5, 1 - f->window->page().crosspointValue(5));
        dock->saveButton->click();
        // A name that exists is asked about; the No leaves the file as it was.
        QTRY_COMPARE(asked, QStringList{"Interval"});
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() != encodePreset(settingOnPanel(f->window->page())));

        dock->saveButton->click();
        // A name with a slash is refused with a message naming it, and no file is written.
        QTRY_COMPARE(f->prompts.messages.size(), 1);
        QVERIFY(f->prompts.messages[0].contains(QStringLiteral("bad/name")));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{"Interval.vsk"});
    }

    // The dock's own questions open their dialogs and return; each answers
    // by its signal as the static dialogs did, and a window closed under one
    // answers nothing.
    void theQuestionsAnswerBySignal() {
        f->window->setScenesOpen(true);
        // Each question shows as the application's active modal widget, which the test answers
        // directly.
        const auto modal = [] { return QApplication::activeModalWidget(); };

        auto name = dock->askName();
        // The task is not ready while the dialog is open, so askName returns before it is
        // answered.
        QVERIFY(!name.isReady());
        auto* input = qobject_cast<QInputDialog*>(modal());
        QVERIFY(input);
        QCOMPARE(input->windowTitle(), QStringLiteral("Save Current as Scene"));
        QCOMPARE(input->labelText(), QStringLiteral("Scene name:"));
        input->setTextValue(QStringLiteral("Interval"));
        input->accept();
        QVERIFY(name.isReady());
        QCOMPARE(QCoro::waitFor(name), std::optional<QString>(QStringLiteral("Interval")));

        for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
            auto replace = dock->askReplace(QStringLiteral("Interval"));
            QVERIFY(!replace.isReady());
            auto* box = qobject_cast<QMessageBox*>(modal());
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("VESKAR24"));
            QCOMPARE(box->text(), QStringLiteral("The scene \"Interval\" exists. Replace it?"));
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // No is the default button, so Return alone never replaces a scene.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            box->button(button)->click();
            QVERIFY(replace.isReady());
            QCOMPARE(QCoro::waitFor(replace), button == QMessageBox::Yes);
        }

        QSignalSpy chosen(dock, &SceneDock::folderChosen);
        dock->folderButton->click();
        auto* files = qobject_cast<QFileDialog*>(modal());
        QVERIFY(files);
        QCOMPARE(files->windowTitle(), QStringLiteral("Scene Folder"));
        QCOMPARE(files->fileMode(), QFileDialog::Directory);
        QCOMPARE(QDir(files->directory()), QDir(folder->path()));
        // A cancelled folder dialog emits no folderChosen.
        files->reject();
        QVERIFY(chosen.isEmpty());

        auto late = dock->askName();
        QPointer<QWidget> open = modal();
        QVERIFY(open);
        // Destroying the window under an open dialog deletes the dialog and finishes the task with
        // no name.
        f.reset();
        QVERIFY(open.isNull());
        QVERIFY(late.isReady());
        QVERIFY(!QCoro::waitFor(late));
    }

    // Closed, the window keeps its size; open, it grows to the right where
    // the screen has room, and the open state is kept for the next start.
    // Where it has none (VESKAR_SCENES_NO_ROOM), the list docks inside and
    // the grid scrolls beside it.
    void theWindowGrowsToTheRightAndShrinksBack() {
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        const QRect closed = f->window->geometry();
        f->window->setScenesOpen(true);
        // The variable chooses which branch runs, so one run can check only one of the two screen
        // layouts.
        if (qEnvironmentVariableIntValue("VESKAR_SCENES_NO_ROOM") == 1) {
            // No room to grow: the list docks inside the window, which stays
            // on the screen, and the grid scrolls across beside it; nothing
            // covers the Status box or the grid.
            QVERIFY(!dock->isFloating());
            QScrollArea* scroll = f->window->clientScroll();
            QVERIFY(scroll);
            const QRect available = f->window->screen()->availableGeometry();
            QTRY_VERIFY(available.contains(f->window->geometry()));
            QTRY_VERIFY(dock->isVisible() && dock->width() >= 200);
            const auto inWindow = [&](const QWidget* widget) {
                return QRect(widget->mapTo(f->window.get(), QPoint(0, 0)), widget->size());
            };
            // The grid's viewport and the dock must not overlap, and the viewport still contains
            // Label3.
            QTRY_VERIFY(!inWindow(scroll->viewport()).intersects(inWindow(dock)));
            QVERIFY(inWindow(scroll->viewport()).contains(inWindow(f->window->page().Label3)));
            QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        } else {
            QTRY_VERIFY(f->window->geometry().width() > closed.width());
            QVERIFY(!dock->isFloating());
            // Growing keeps the window's top-left corner and height, and the dock sits right of
            // the page.
            QCOMPARE(f->window->geometry().topLeft(), closed.topLeft());
            QCOMPARE(f->window->geometry().height(), closed.height());
            QVERIFY(dock->geometry().left() >= f->window->page().geometry().right());
            // Asked again while open (--scenes after the saved state), it stays.
            f->window->setScenesOpen(true);
            QVERIFY(!dock->isFloating());
        }
        // In both layouts the page keeps this same size.
        QCOMPARE(f->window->page().size(), QSize(1097, 660));
        QVERIFY(QSettings().value(QStringLiteral("Scenes/Open")).toBool());
        // Closing restores the first geometry exactly, records the closed state and unchecks the
        // View item.
        f->window->ScenesAction->trigger();
        QTRY_COMPARE(f->window->geometry(), closed);
        QVERIFY(dock->isHidden());
        QVERIFY(!QSettings().value(QStringLiteral("Scenes/Open")).toBool());
        QVERIFY(!f->window->ScenesAction->isChecked());

        // Open at close, open at the next start.
        f->window->setScenesOpen(true);
        // The new fixture reads the Scenes/Open state that the first window saved as it closed.
        f = std::make_unique<PanelFixture>();
        f->window->show();
        QTRY_VERIFY(f->window->sceneDock()->isVisible());
        QVERIFY(f->window->ScenesAction->isChecked());
    }

    // --scenes: that folder for this run, the saved folder and state untouched.
    void aFolderForOneRunLeavesTheSettings() {
        QTemporaryDir other;
        writeFile(QDir(other.path()).filePath("x.vsk"), encodePreset(PresetSetting{}));
        f->window->openScenesForRun(other.path());
        QVERIFY(!dock->isHidden());
        QCOMPARE(dock->list->count(), 1);
        f->window->ScenesAction->trigger();
        QVERIFY(dock->isHidden());
        // A folder opened for one run writes neither the folder nor the open state.
        QCOMPARE(QSettings().value(QStringLiteral("Scenes/Folder")).toString(), folder->path());
        QVERIFY(!QSettings().contains(QStringLiteral("Scenes/Open")));
    }

    void theCommandLineNamesAFolder_data() {
        QTest::addColumn<QStringList>("arguments");
        // An empty folder column marks a row the parser must refuse.
        QTest::addColumn<QString>("folder"); // empty: refused
        QTest::newRow("a folder") << QStringList{"--scenes", "/show/cues"} << "/show/cues";
        QTest::newRow("with the others")
            << QStringList{"--host", "127.0.0.1", "--scenes", "cues", "--connect"} << "cues";
        QTest::newRow("no folder") << QStringList{"--scenes"} << "";
        QTest::newRow("an option for a folder") << QStringList{"--scenes", "--connect"} << "";
        QTest::newRow("an empty folder") << QStringList{"--scenes", ""} << "";
    }
    void theCommandLineNamesAFolder() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        const CommandLine line = parseCommandLine(arguments);
        if (folder.isEmpty()) {
            QCOMPARE(line.outcome, CommandLine::Outcome::Error);
            QCOMPARE(line.error, QStringLiteral("--scenes needs a folder"));
        } else {
            QCOMPARE(line.outcome, CommandLine::Outcome::Run);
            QCOMPARE(line.scenesFolder, folder);
        }
        QVERIFY(commandLineUsage().contains(QStringLiteral("--scenes FOLDER")));
        // this-> is needed because the fetched QString named folder hides the member; an existing
        // folder raises no problem and a missing one does.
        QVERIFY(scenesArgumentProblem(this->folder->path()).isEmpty());
        QVERIFY(!scenesArgumentProblem(this->folder->filePath("gone")).isEmpty());
    }

    // From the keyboard: the View item's shortcut, the list's keys and every
    // control of the dock by Tab, named.
    void theKeyboardReachesEverything() {
        writeFile(folder->filePath("a.vsk"), encodePreset(PresetSetting{}));
        QVERIFY(f->connectAndLoad());
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        // Ctrl+Shift+E toggles the dock and gives focus to the list.
        QTest::keyClick(f->window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(dock->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dock->list));
        // With no current row, Down selects row 0.
        QTest::keyClick(dock->list, Qt::Key_Down);
        QCOMPARE(dock->list->currentRow(), 0);
        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget();
        };
        QCOMPARE(press(Qt::Key_Tab), dock->previousButton);
        QCOMPARE(press(Qt::Key_Tab), dock->goButton);
        QCOMPARE(press(Qt::Key_Tab), dock->nextButton);
        QCOMPARE(press(Qt::Key_Tab), dock->saveButton);
        // Three Backtabs return to Previous, and two more show that the folder button comes before
        // the list.
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Backtab);
        QCOMPARE(press(Qt::Key_Backtab), dock->list);
        QCOMPARE(press(Qt::Key_Backtab), dock->folderButton);
        // Every focusable control in the dock must have a non-empty accessible name.
        for (QWidget* control : dock->findChildren<QWidget*>())
            if (control->focusPolicy() != Qt::NoFocus)
                QVERIFY2(!QAccessible::queryAccessibleInterface(control)
                              ->text(QAccessible::Name)
                              .trimmed()
                              .isEmpty(),
                         qPrintable(control->objectName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(dock->isHidden());
        QVERIFY(!f->window->ScenesAction->isChecked());
    }

private:
    // Rebuilt by init for each test and replaced by some tests, which must then refresh dock.
    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<QTemporaryDir> folder;
    // Owned by the fixture's window, so it is valid only while the fixture that set it lives.
    SceneDock* dock = nullptr;
};

QTEST_MAIN(TestScenes)
#include "tst_scenes.moc"
