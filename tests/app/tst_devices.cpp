#include "app/device_strip.h"
#include "presets/preset_file.h"
#include "presets/protection_store.h"
#include "settings/panel_settings.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace veskar;
using test::PanelFixture;

namespace {

const QHostAddress SecondAddress(QStringLiteral("127.0.0.2"));

} // namespace

// Several devices in one window: a page and a controller each, against a
// simulator on 127.0.0.1 and another on 127.0.0.2.
class TestDevices : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;
    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<sim::DeviceSimulator> stage;

    // Adds "Stage" on 127.0.0.2 beside the fixture's device, named "FOH".
    bool addStage() {
        stage = sim::DeviceSimulator::onLoopback({}, SecondAddress, f->device.port());
        if (!stage)
            return false;
        const QString refused = f->window->addDevice(
            {QStringLiteral("127.0.0.2"), QStringLiteral("Stage")}, QStringLiteral("FOH"));
        if (!refused.isEmpty())
            qWarning("%s", qPrintable(refused));
        return refused.isEmpty();
    }
    bool connect(int index, quint16 port) {
        VESKAR24form& w = *f->window;
        w.page(index).txtPort->setText(QString::number(port));
        w.page(index).cmdConnect->click();
        return QTest::qWaitFor([&] { return w.controller(index).reported(); }, 3000);
    }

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

    // One device is today's panel: its page is the window's middle, and the
    // list kept is the last host alone.
    void oneDeviceIsThePanelOfToday() {
        VESKAR24form& w = *f->window;
        QCOMPARE(w.deviceCount(), 1);
        QCOMPARE(w.centralWidget() == &w.page() || w.centralWidget() == w.clientScroll(), true);
        QVERIFY(!w.RemoveDeviceAction->isEnabled());
        QVERIFY(w.AddDeviceAction->isEnabled());
        QVERIFY(f->connectAndLoad());
        QCOMPARE(PanelSettings().devices().devices.size(), std::size_t{1});
        QVERIFY(!QSettings().childGroups().contains(QStringLiteral("Devices")));
    }

    // A second device gets a page and a controller of its own: a click goes
    // to its device only, and undo acts on the device shown and says which.
    void eachDeviceKeepsItsOwnChangesAndUndo() {
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        QCOMPARE(w.deviceCount(), 2);
        QCOMPARE(w.shownIndex(), 1);
        QCOMPARE(w.page(1).hostText(), QStringLiteral("127.0.0.2"));
        QVERIFY(!w.page(0).isVisible() || !w.isVisible());
        QVERIFY(connect(1, stage->port()));
        f->device.clearReceived();
        stage->clearReceived();

        w.page().controls().box(443)->click();
        QTRY_COMPARE(stage->received(), QStringList{"D 12>A 3On"});
        QTRY_VERIFY(w.UndoAction->isEnabled());
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo Input D12 to Output A3 on (Stage)"));
        QVERIFY(f->device.received().isEmpty());
        QVERIFY(!w.controller(0).canUndo());

        w.showDevice(0);
        QCOMPARE(&w.page(), &w.page(0));
        QVERIFY(!w.UndoAction->isEnabled());
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo (FOH)"));
        w.page().controls().box(0)->click();
        QTRY_COMPARE(f->device.received(), QStringList{"D 1>D 1On"});
        QTRY_VERIFY(w.UndoAction->isEnabled());
        w.undo();
        QTRY_VERIFY(f->device.received().contains(QStringLiteral("D 1>D 1Off")));
        QVERIFY(w.controller(1).canUndo()); // Stage's step is still there
        QCOMPARE(stage->received(), QStringList{"D 12>A 3On"});

        const auto kept = PanelSettings().devices().devices;
        QCOMPARE(kept.size(), std::size_t{2});
        QCOMPARE(kept[0].name, QStringLiteral("FOH"));
        QCOMPARE(kept[1], (DeviceEntry{QStringLiteral("127.0.0.2"), QStringLiteral("Stage")}));
    }

    // A loss of a device not shown is no box: the other device's page goes
    // on; the lost one tells it in a note and the log.
    void aLossOfADeviceNotShownIsANote() {
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        QVERIFY(connect(1, stage->port()));
        w.showDevice(0);
        stage.reset(); // gone without a word
        w.controller(1).link().requestStatus();
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller(1).link().isConnected(), 5000);
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join(u'|')));
        QCOMPARE(w.page(1).lastNote(), test::LossMessage);
        // Told on the strip, which is always in view, and in the log.
        QTRY_COMPARE(w.deviceStrip()->text(1), QStringLiteral("Stage: Lost"));
        QCOMPARE(w.deviceStrip()->text(0), QStringLiteral("FOH: Connected"));
        const QStringList lines = w.eventLog().lines();
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(QStringLiteral("Lost connection to Remote"));
        }));
        f->device.clearReceived();
        w.page().controls().box(5)->click();
        QTRY_COMPARE(f->device.received(), QStringList{"D 6>D 1On"});
    }

    // Add Device opens a box: never inside a procedure's wait, which it
    // would hold until closed.
    void noDeviceBoxWhileAProcedureRuns() {
        QVERIFY(f->connectAndLoad());
        VESKAR24form& w = *f->window;
        int asked = 0;
        w.askNewDevice = [&](const QString&) -> std::optional<std::pair<DeviceEntry, QString>> {
            ++asked;
            return std::nullopt;
        };
        QVERIFY(w.controller(0).presetSlot().acquire());
        w.AddDeviceAction->trigger();
        QCOMPARE(asked, 0);
        QCOMPARE(w.page().lastNote(), Refusal::busy(QStringLiteral("Add Device")).words());
        w.controller(0).presetSlot().release();
        w.AddDeviceAction->trigger();
        QCOMPARE(asked, 1);
    }

    // Protections and Follow belong to one device: A3 protected on Stage
    // stays free on FOH, and only the followed device shows a change made
    // by someone else.
    void protectionsAndFollowStayOnTheirDevice() {
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        QVERIFY(connect(1, stage->port()));
        w.toggleProtection(19); // A3, on Stage, the device shown
        QVERIFY(w.controller(1).protectedOutputs().contains(19));
        QVERIFY(!w.controller(0).protectedOutputs().any());
        stage->clearReceived();
        f->device.clearReceived();
        w.page().controls().box(443)->click();
        w.showDevice(0);
        w.page().controls().box(443)->click();
        QTRY_COMPARE(f->device.received(), QStringList{"D 12>A 3On"});
        QTRY_VERIFY(!w.controller(0).link().pending().isPending(443));
        QVERIFY(stage->received().isEmpty());
        QCOMPARE(w.page(1).crosspointValue(443), 0);

        w.controller(1).setFollow(true);
        QVERIFY(!w.controller(0).follows());
        stage->state().crosspoints[0] = true;
        f->device.state().crosspoints[0] = true;
        QTRY_VERIFY_WITH_TIMEOUT(w.page(1).crosspointValue(0) == 1, 5000);
        QCOMPARE(w.page(0).crosspointValue(0), 0);
        QVERIFY(!f->device.received().contains(QStringLiteral("status")));
    }

    // The tabs and the keys come with a second device; every key of the page
    // acts on the page shown.
    void tabsAndKeysSwitchBetweenDevices() {
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.deviceTabs(), nullptr);
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        QVERIFY(connect(1, stage->port()));
        QVERIFY(w.deviceTabs());
        QTRY_VERIFY(w.deviceTabs()->isVisible());
        QCOMPARE(w.deviceTabs()->count(), 2);
        QCOMPARE(w.deviceTabs()->tabText(1), QStringLiteral("&2 Stage"));
        QCOMPARE(w.deviceTabs()->currentIndex(), 1);
        QVERIFY(w.deviceStrip()->isVisible());
        QCOMPARE(w.deviceStrip()->text(1), QStringLiteral("Stage: Connected"));

        QTest::keyClick(&w, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(w.shownIndex(), 0);
        QCOMPARE(w.deviceTabs()->currentIndex(), 0);
        QVERIFY(w.page(0).isVisible());
        QVERIFY(!w.page(1).isVisible());
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.shownIndex(), 1);
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.shownIndex(), 0);
        QTest::keyClick(&w, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(w.shownIndex(), 1);
        QTest::keyClick(&w, Qt::Key_9, Qt::ControlModifier); // no ninth device
        QCOMPARE(w.shownIndex(), 1);

        // Space on the page shown switches its box, on its device alone.
        f->device.clearReceived();
        stage->clearReceived();
        w.page().controls().box(30)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(stage->received(), QStringList{"D 7>D 2On"});
        QTRY_VERIFY(w.UndoAction->isEnabled());
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(stage->received().contains(QStringLiteral("D 7>D 2Off")));
        QVERIFY(f->device.received().isEmpty());

        // Back to one device: no tabs, and the keys are nothing again.
        w.showDevice(0);
        QCOMPARE(w.removeDevice(1), QString());
        QVERIFY(!w.deviceTabs()->isVisible());
        QVERIFY(!w.deviceStrip()->isVisible());
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.shownIndex(), 0);
    }

    // A folder scene recalls each device's preset at once, found by the
    // address on its first line, and says how each device fared.
    void aFolderSceneGoesToEveryDevice() {
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        QVERIFY(connect(1, stage->port()));
        QTemporaryDir scenes;
        QVERIFY(QDir(scenes.path()).mkdir(QStringLiteral("Act 1")));
        PresetSetting foh;
        foh.host = QStringLiteral("127.0.0.1");
        foh.crosspoints[5] = 1;
        PresetSetting onStage;
        onStage.host = QStringLiteral("127.0.0.2");
        onStage.crosspoints[7] = 1;
        test::writePreset(scenes, QStringLiteral("Act 1/front.vsk"), foh);
        test::writePreset(scenes, QStringLiteral("Act 1/stage.vsk"), onStage);
        w.openScenesForRun(scenes.path());
        QString error;
        QVERIFY2(w.sceneRecall(QStringLiteral("Act 1"), Origin::Window, &error), qPrintable(error));
        QVERIFY(f->device.state().crosspoints[5]);
        QVERIFY(!f->device.state().crosspoints[7]);
        QVERIFY(stage->state().crosspoints[7]);
        QVERIFY(!stage->state().crosspoints[5]);
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join(u'|')));
    }

    // Rename and Remove keep the list; the next start makes every page again.
    void theListIsKeptAcrossARestart() {
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        QCOMPARE(w.renameDevice(1, QStringLiteral("foh")),
                 QStringLiteral("devices 1 and 2 have one name"));
        QCOMPARE(w.renameDevice(1, QStringLiteral("Balcony")), QString());
        QVERIFY(!w.removeDevice(0).isEmpty());
        f->reopenWindow();
        QCOMPARE(f->window->deviceCount(), 2);
        QCOMPARE(f->window->devices().name(1), QStringLiteral("Balcony"));
        QCOMPARE(f->window->page(1).hostText(), QStringLiteral("127.0.0.2"));
        QCOMPARE(f->window->shownIndex(), 0);
        QCOMPARE(f->window->removeDevice(1), QString());
        QCOMPARE(f->window->deviceCount(), 1);
        QCOMPARE(PanelSettings().devices().devices.size(), std::size_t{1});
    }
};

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
