#include "presets/preset_file.h"
#include "presets/protection_store.h"
#include "presets/save_preset.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace veskar;
using test::PanelFixture;

namespace {

// What a menu item shows: its caption without the mnemonic's mark.
QString shown(const QAction* action) {
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&');
    return text.replace(u'\x01', u'&');
}

// The procedure a task runs has ended, within a deadline far longer than
// it needs: a procedure that never ends fails here instead of hanging.
template <typename T> bool ends(QCoro::Task<T>& task) {
    return QTest::qWaitFor([&task] { return task.isReady(); }, 5000);
}

// Chooses a menu item as a click does and waits until what it started has
// ended: no procedure of the device runs any more.
bool choose(QAction* action, const DeviceController& control) {
    action->trigger();
    return QTest::qWaitFor([&control] { return control.running() == 0; }, 5000);
}

} // namespace

// Undo and redo against the simulator, and outputs nothing may change.
class TestUndo : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    test::TemporarySettings m_settings;

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() {
        test::TemporarySettings::clear();
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        f->device.clearReceived();
    }
    void cleanup() { f.reset(); }

    // Each gesture is one step once the device has answered it; undo sends
    // its inverse, redo the gesture again.
    void undoAndRedoAGesture_data() {
        QTest::addColumn<bool>("gain");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("undone");
        QTest::newRow("crosspoint") << false << "Input D12 to Output A3 on"
                                    << "D 12>A 3Off";
        QTest::newRow("gain") << true << "Input D2 gain -3"
                              << "I D 2=0";
    }
    void undoAndRedoAGesture() {
        QFETCH(bool, gain);
        QFETCH(QString, caption);
        QFETCH(QString, undone);
        QVERIFY(!f->window->UndoAction->isEnabled());
        if (gain)
            f->window->page().controls().gain(1)->setCurrentIndex(15);
        else
            test::cell(f->window->page(), 443)->click();
        QTRY_VERIFY(f->window->UndoAction->isEnabled());
        QCOMPARE(shown(f->window->UndoAction), QStringLiteral("Undo ") + caption);
        const auto before = f->device.state();
        f->device.clearReceived();
        QVERIFY(choose(f->window->UndoAction));
        QCOMPARE(f->sentLines(), (QStringList{"status", undone, "status"}));
        QCOMPARE(f->device.state().crosspoints[443], false);
        QCOMPARE(f->device.state().gains[1], NeutralGainEntry);
        QCOMPARE(shown(f->window->RedoAction), QStringLiteral("Redo ") + caption);
        QVERIFY(!f->window->UndoAction->isEnabled());
        QVERIFY(choose(f->window->RedoAction));
        QVERIFY(f->device.state().crosspoints == before.crosspoints);
        QVERIFY(f->device.state().gains == before.gains);
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // A route or a gain someone else set on the device after the step is
    // theirs: undo and redo send only what the step changed.
    void undoLeavesOthersChangesAlone() {
        test::cell(f->window->page(), 443)->click();
        QTRY_VERIFY(f->window->UndoAction->isEnabled());
        f->device.state().crosspoints[100] = true; // behind the panel's back
        f->device.state().gains[5] = 3;
        f->device.clearReceived();
        QVERIFY(choose(f->window->UndoAction));
        QCOMPARE(f->sentLines(), (QStringList{"status", "D 12>A 3Off", "status"}));
        f->device.clearReceived();
        QVERIFY(choose(f->window->RedoAction));
        QCOMPARE(f->sentLines(), (QStringList{"status", "D 12>A 3On", "status"}));
        QVERIFY(f->device.state().crosspoints[100]);
        QCOMPARE(f->device.state().gains[5], 3);
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // A route someone else switched on before a recall, unseen by the panel:
    // the recall's fresh read finds it, and its undo brings the device back to
    // that, whether the scene kept the route on or switched it off.
    void undoARecallAfterAnUnseenChange_data() {
        QTest::addColumn<int>("sceneRoute");
        QTest::newRow("scene keeps it on") << 1;
        QTest::newRow("scene switches it off") << 0;
    }
    void undoARecallAfterAnUnseenChange() {
        QFETCH(int, sceneRoute);
        PresetSetting scene = settingOnPanel(f->window->page());
        scene.crosspoints[100] = sceneRoute;
        scene.crosspoints[25] = 1;
        f->device.state().crosspoints[100] = true; // behind the panel's back
        f->prompts.answers << test::writePreset(m_dir, QStringLiteral("scene.vsk"), scene);
        auto recall = f->window->recallChangesOnly();
        QVERIFY(ends(recall));
        QCOMPARE(shown(f->window->UndoAction), QStringLiteral("Undo Recall Changes Only"));
        QCOMPARE(f->device.state().crosspoints[100], sceneRoute == 1);
        QVERIFY(choose(f->window->UndoAction));
        QVERIFY(f->device.state().crosspoints[100]);
        QVERIFY(!f->device.state().crosspoints[25]);
        QVERIFY(choose(f->window->RedoAction));
        QCOMPARE(f->device.state().crosspoints[100], sceneRoute == 1);
        QVERIFY(f->device.state().crosspoints[25]);
    }

    // A recall or a load chosen while a full load lets the device settle is
    // part of the load's step: one undo takes both back, the step's name and
    // the event log say both ran, and nothing is left that would take back
    // the load under the inner one's name. The inner one outlasts the load's
    // pause (a load has a pause of its own; a recall waits for a late
    // report), so the step is recorded once, when the last of them ends.
    void aProcedureInsideALoadsPauseIsPartOfTheLoad_data() {
        QTest::addColumn<bool>("innerLoad");
        QTest::addColumn<QString>("innerCaption");
        QTest::newRow("recall") << false << "Recall Changes Only";
        QTest::newRow("load") << true << "Load Preset scene.vsk";
    }
    void aProcedureInsideALoadsPauseIsPartOfTheLoad() {
        QFETCH(bool, innerLoad);
        QFETCH(QString, innerCaption);
        const auto earlier = f->device.state();
        PresetSetting load = settingOnPanel(f->window->page());
        load.crosspoints[25] = 1;
        PresetSetting scene = load;
        scene.crosspoints[30] = 1;
        f->prompts.answers << test::writePreset(m_dir, QStringLiteral("load.vsk"), load)
                           << test::writePreset(m_dir, QStringLiteral("scene.vsk"), scene);
        // A pause long enough to choose the inner one in.
        LinkTimings timings = f->timings;
        timings.loadPauseMs = 500;
        f->window->controller().link().setTimings(timings);
        QStringList recorded;
        QObject watching; // the connection goes with the test's locals
        connect(&f->window->controller(), &DeviceController::stepTaken, &watching,
                [&] { recorded << f->window->controller().undoText(); });
        auto outer = f->window->loadPresetWithAddress();
        // The load has sent its closing "status" and lets the device settle.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return f->device.state().crosspoints[25] &&
                       f->sentLines().value(f->sentLines().size() - 1) == QStringLiteral("status");
            },
            5000));
        QVERIFY(!outer.isReady());
        if (!innerLoad) {
            sim::Faults late;
            late.reportDelayMs = timings.loadPauseMs;
            f->device.setFaults(late);
        }
        auto inner =
            innerLoad ? f->window->loadPresetWithAddress() : f->window->recallChangesOnly();
        QVERIFY(ends(outer));
        // The load's step waited for the inner one.
        QVERIFY(inner.isReady());
        QVERIFY(f->device.state().crosspoints[30]);
        const QString caption = QStringLiteral("Load Preset load.vsk + ") + innerCaption;
        QCOMPARE(recorded, QStringList{QStringLiteral("&Undo ") + caption});
        QCOMPARE(shown(f->window->UndoAction), QStringLiteral("Undo ") + caption);
        const QStringList log = f->window->eventLog().lines();
        QVERIFY(std::any_of(log.begin(), log.end(), [&](const QString& line) {
            return line.endsWith(QStringLiteral("window: ") + innerCaption);
        }));
        f->device.setFaults({});
        QVERIFY(choose(f->window->UndoAction));
        QVERIFY(f->device.state().crosspoints == earlier.crosspoints);
        QVERIFY(!f->window->UndoAction->isEnabled());
        QCOMPARE(shown(f->window->RedoAction), QStringLiteral("Redo ") + caption);
    }

    // Undo of a full load brings the earlier setting back without All Off.
    void undoAFullLoadAndARecall_data() {
        QTest::addColumn<bool>("fullLoad");
        QTest::newRow("full load") << true;
        QTest::newRow("recall") << false;
    }
    void undoAFullLoadAndARecall() {
        QFETCH(bool, fullLoad);
        test::cell(f->window->page(), 0)->click();
        f->window->page().controls().gain(24)->setCurrentIndex(20);
        QTRY_VERIFY(!f->window->controller().link().pending().anyPending());
        const auto earlier = f->device.state();
        PresetSetting preset = settingOnPanel(f->window->page());
        preset.crosspoints.fill(0);
        preset.crosspoints[25] = 1;
        preset.gains[24] = 0; // +12: the undo must turn it down before routing
        preset.gains[0] = 3;
        f->prompts.answers << test::writePreset(m_dir, QStringLiteral("show.vsk"), preset);
        auto procedure =
            fullLoad ? f->window->loadPresetWithAddress() : f->window->recallChangesOnly();
        QVERIFY(ends(procedure));
        QCOMPARE(shown(f->window->UndoAction), fullLoad
                                                   ? QStringLiteral("Undo Load Preset show.vsk")
                                                   : QStringLiteral("Undo Recall Changes Only"));
        f->device.clearReceived();
        f->prompts.messages.clear();
        QVERIFY(choose(f->window->UndoAction));
        QVERIFY(!f->sentLines().contains(QStringLiteral("All Off")));
        QVERIFY(f->device.state().crosspoints == earlier.crosspoints);
        QVERIFY(f->device.state().gains == earlier.gains);
        // The loud output gain went down before any route went on.
        const QStringList sent = f->sentLines();
        QVERIFY(sent.indexOf(QStringLiteral("O D 1=-8")) <
                sent.indexOf(QStringLiteral("D 1>D 1On")));
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // The step of a preset opened at start begins where the device was when it
    // first reported: its undo restores that, it does not empty the device.
    void undoTheStartFromACommandLine() {
        f.reset();
        f = std::make_unique<PanelFixture>();
        f->device.state().crosspoints[0] = true;
        f->device.state().gains[3] = 2;
        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.1");
        preset.gains.fill(NeutralGainEntry);
        preset.crosspoints[1] = 1;
        CommandLine line;
        line.presetPath = test::writePreset(m_dir, QStringLiteral("start.vsk"), preset);
        auto start = f->window->startFrom(line);
        QVERIFY(ends(start));
        QCOMPARE(shown(f->window->UndoAction), QStringLiteral("Undo Recall Changes Only"));
        QVERIFY(choose(f->window->UndoAction));
        QVERIFY(f->device.state().crosspoints[0]);
        QVERIFY(!f->device.state().crosspoints[1]);
        QCOMPARE(f->device.state().gains[3], 2);
    }

    // Ctrl+Z right after a click, before the device answered it, takes back
    // that click, not the step before it.
    void undoRightAfterAClick() {
        test::cell(f->window->page(), 40)->click();
        QTRY_VERIFY(f->window->UndoAction->isEnabled());
        sim::Faults slow;
        slow.acknowledgeDelayMs = 300;
        f->device.setFaults(slow);
        test::cell(f->window->page(), 41)->click();
        QVERIFY(choose(f->window->UndoAction));
        QVERIFY(f->device.state().crosspoints[40]);
        QVERIFY(!f->device.state().crosspoints[41]);
        QCOMPARE(shown(f->window->RedoAction), QStringLiteral("Redo Input A2 to Output D2 on"));
        QCOMPARE(shown(f->window->UndoAction), QStringLiteral("Undo Input A1 to Output D2 on"));
    }

    // Pressing Connect inside a load ends the load: nothing of it goes to the
    // new connection.
    void connectInsideALoadEndsIt() {
        sim::Faults slow;
        slow.acknowledgeDelayMs = 20;
        f->device.setFaults(slow);
        PresetSetting preset = settingOnPanel(f->window->page());
        preset.crosspoints.fill(1);
        f->prompts.answers << test::writePreset(m_dir, QStringLiteral("all.vsk"), preset);
        auto load = f->window->loadPresetWithAddress();
        // Well inside the load: a route at a time, each answered late.
        QVERIFY(f->waitForLines(10));
        QVERIFY(!load.isReady());
        f->device.setFaults({});
        f->window->page().cmdConnect->click();
        QVERIFY(ends(load));
        QTRY_VERIFY(!f->window->controller().link().connecting());
        QVERIFY(f->window->controller().link().isConnected());
        f->expectQuiet(300);
        const QStringList sent = f->sentLines();
        const auto again = sent.lastIndexOf(QStringLiteral("ackon"));
        QVERIFY(again > 0);
        QCOMPARE(sent.mid(again), (QStringList{"ackon", "status"}));
        QVERIFY(!f->window->UndoAction->isEnabled());
    }

    void protectedEvenInsideAProcedure() {
        f->window->toggleProtection(2);
        {
            DeviceLink::ProcedureScope procedure(f->window->controller().link());
            test::cell(f->window->page(), crosspointIndex(1, 2))->click();
        }
        QCOMPARE(f->window->page().crosspointValue(crosspointIndex(1, 2)), 0);
        QTest::qWait(50);
        QVERIFY(f->sentLines().isEmpty());
    }

    // Typed into the address box, the text's own undo keys are the box's;
    // once Alt+C has sent it, Ctrl+Z there takes back the device's last step
    // (a load), and the address stays as typed.
    void ctrlZInTheAddressBoxAfterALoadUndoesIt() {
        f = std::make_unique<PanelFixture>();
        f->window->show();
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
        QLineEdit* host = f->window->page().txtHost;
        host->setFocus();
        host->clear();
        QTest::keyClicks(host, QStringLiteral("127.0.0.1"));
        QTest::keyClick(host, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(host->text() != QStringLiteral("127.0.0.1"));
        QTest::keyClick(host, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(host->text(), QStringLiteral("127.0.0.1"));
        QTest::keyClick(host, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(f->window->Open1->isEnabled());
        const auto before = f->device.state();
        PresetSetting preset = settingOnPanel(f->window->page());
        preset.crosspoints[50] = 1;
        f->prompts.answers << test::writePreset(m_dir, QStringLiteral("typed.vsk"), preset);
        f->window->Open1->trigger();
        QTRY_VERIFY(f->window->UndoAction->isEnabled());
        QVERIFY(f->device.state().crosspoints[50]);
        host->setFocus();
        QVERIFY(host->isUndoAvailable());
        QTest::keyClick(host, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!f->device.state().crosspoints[50]);
        QVERIFY(f->device.state().crosspoints == before.crosspoints);
        QCOMPARE(host->text(), QStringLiteral("127.0.0.1"));
        // The step is taken back once the device has been read again.
        QTRY_VERIFY(f->window->RedoAction->isEnabled());
        QTest::keyClick(host, Qt::Key_Y, Qt::ControlModifier);
        QTRY_VERIFY(f->device.state().crosspoints[50]);
        QVERIFY(f->prompts.messages.isEmpty());
    }

    void aLossClearsTheHistory() {
        test::cell(f->window->page(), 5)->click();
        QTRY_VERIFY(f->window->UndoAction->isEnabled());
        f->device.dropConnections();
        QTRY_COMPARE(f->prompts.messages.size(), 1);
        QVERIFY(!f->window->UndoAction->isEnabled());
        QCOMPARE(shown(f->window->UndoAction), QStringLiteral("Undo"));
    }

    void anUnansweredChangeIsNoStep() {
        sim::Faults mute;
        mute.neverAcknowledge = true;
        f->device.setFaults(mute);
        test::cell(f->window->page(), 5)->click();
        QTest::qWait(300);
        QVERIFY(!f->window->UndoAction->isEnabled());
    }

    // A protected output keeps what the device holds, whatever the gesture.
    void protectedOutputIsLeftAlone_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("click") << "click";
        QTest::newRow("gain") << "gain";
        QTest::newRow("recall") << "recall";
        QTest::newRow("full load") << "load";
        QTest::newRow("undo") << "undo";
    }
    void protectedOutputIsLeftAlone() {
        QFETCH(QString, gesture);
        test::cell(f->window->page(), crosspointIndex(1, 2))->click(); // D1 to D2
        QTRY_VERIFY(!f->window->controller().link().pending().anyPending());
        f->window->toggleProtection(2);
        QCOMPARE(f->window->page().controls().name(25)->accessibleDescription(),
                 QStringLiteral("protected"));
        // The padlock lies beside the name and its gain list, over neither.
        const auto locks = f->window->findChildren<QLabel*>(QStringLiteral("Padlock"));
        QCOMPARE(locks.size(), 1);
        const auto place = [&](const QWidget* widget) {
            return QRect(widget->mapTo(f->window.get(), QPoint(0, 0)), widget->size());
        };
        for (const QWidget* header :
             {static_cast<const QWidget*>(f->window->page().controls().name(25)),
              static_cast<const QWidget*>(f->window->page().controls().gain(25))})
            QVERIFY(!place(locks[0]).intersects(place(header)));
        QVERIFY(!place(locks[0]).intersects(
            test::cell(f->window->page(), crosspointIndex(1, 2)).placeIn(f->window.get())));
        const auto held = f->device.state();
        f->device.clearReceived();
        PresetSetting preset = settingOnPanel(f->window->page());
        preset.crosspoints.fill(0);
        preset.gains[25] = 0;
        if (gesture == QStringLiteral("click")) {
            test::cell(f->window->page(), crosspointIndex(1, 2))->click();
            QCOMPARE(f->window->page().crosspointValue(crosspointIndex(1, 2)), 1);
            QVERIFY(f->window->page().lastNote().contains(QStringLiteral("protected")));
        } else if (gesture == QStringLiteral("gain")) {
            f->window->page().controls().gain(25)->setCurrentIndex(0);
            QCOMPARE(f->window->page().gainEntry(25), NeutralGainEntry);
        } else if (gesture == QStringLiteral("undo")) {
            f->window->toggleProtection(2);
            f->window->page().controls().gain(25)->setCurrentIndex(4);
            QTRY_COMPARE(shown(f->window->UndoAction), QStringLiteral("Undo Output D2 gain +8"));
            f->window->toggleProtection(2);
            f->device.clearReceived();
            QVERIFY(choose(f->window->UndoAction));
            QVERIFY(f->prompts.messages.isEmpty());
            QVERIFY2(
                f->window->page().lastNote().contains(QStringLiteral("1 difference on protected")),
                qPrintable(f->window->page().lastNote()));
            QCOMPARE(f->device.state().gains[25], 4);
            return;
        } else {
            f->prompts.answers << test::writePreset(m_dir, QStringLiteral("p.vsk"), preset);
            auto procedure = gesture == QStringLiteral("recall")
                                 ? f->window->recallChangesOnly()
                                 : f->window->loadPresetWithAddress();
            QVERIFY(ends(procedure));
            QVERIFY(f->prompts.messages.isEmpty());
            QVERIFY2(
                f->window->page().lastNote().contains(QStringLiteral("2 differences on protected")),
                qPrintable(f->window->page().lastNote()));
            QVERIFY(!f->sentLines().contains(QStringLiteral("All Off")));
        }
        QTest::qWait(50);
        for (int input = 1; input <= ChannelsPerSide; ++input) {
            const auto k = static_cast<std::size_t>(crosspointIndex(input, 2));
            QCOMPARE(f->device.state().crosspoints[k], held.crosspoints[k]);
        }
        QCOMPARE(f->device.state().gains[25], held.gains[25]);
        if (gesture == QStringLiteral("click") || gesture == QStringLiteral("gain"))
            QVERIFY(f->sentLines().isEmpty());
    }

    // An output's name has its own menu to protect it: the menu pops up and
    // returns, its item acts once chosen, and the menu goes once closed.
    void theNameMenuProtectsItsOutput() {
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        QLineEdit* name = f->window->page().controls().name(ChannelsPerSide + 3 - 1);
        QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(2, 2),
                                name->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(name, &asked);
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const auto actions = menu->actions();
        const auto found = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
            return action->text() == QStringLiteral("Protect Output");
        });
        QVERIFY(found != actions.end());
        QVERIFY(!(*found)->isChecked());
        QVERIFY(!f->window->controller().protectedOutputs().any());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*found).center());
        QVERIFY(f->window->controller().protectedOutputs().contains(3));
        QTRY_VERIFY(menu.isNull());
    }

    // Kept per device address: back after a restart, not for another device.
    void protectionsSurviveARestart() {
        // The panel restarts; the device, at its port, stays.
        f->window->toggleProtection(7);
        f->reopenWindow();
        f->aimAtSimulator();
        QVERIFY(f->connectAndLoad());
        QVERIFY(f->window->controller().protectedOutputs().contains(7));
        f->window->toggleProtection(7);
        f->reopenWindow();
        f->aimAtSimulator();
        QVERIFY(f->connectAndLoad());
        QVERIFY(!f->window->controller().protectedOutputs().any());
    }

    // Protections an earlier version kept in the settings move to their
    // file once.
    void protectionsInTheSettingsMoveToTheirFile() {
        f.reset();
        QSettings().setValue(QStringLiteral("ProtectedOutputs/127.0.0.1"), QStringLiteral("5 9"));
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        QVERIFY(f->window->controller().protectedOutputs().contains(5));
        QVERIFY(f->window->controller().protectedOutputs().contains(9));
        QCOMPARE(f->window->controller().protectedOutputs().count(), std::size_t{2});
        QVERIFY(!QSettings().contains(QStringLiteral("ProtectedOutputs/127.0.0.1")));
        QCOMPARE(ProtectionStore()
                     .load(DeviceIdentity("127.0.0.1", f->device.port()), false)
                     .outputs.text(),
                 std::string("5 9"));
    }

private:
    bool choose(QAction* item) { return ::choose(item, f->window->controller()); }

    std::unique_ptr<PanelFixture> f;
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
