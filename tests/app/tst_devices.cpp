#include "app/device_strip.h"
#include "app/frozen_panes.h"
#include "app/gain_list.h"
#include "app/real_prompts.h"
#include "app/restore_bar.h"
#include "app/scene_dock.h"
#include "presets/last_known_store.h"
#include "presets/load_preset.h"
#include "presets/preset_file.h"
#include "presets/protection_store.h"
#include "settings/panel_settings.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>

using namespace veskar;
using test::PanelFixture;

namespace {

const QHostAddress SecondAddress(QStringLiteral("127.0.0.2"));

// What a title bar needs to show `dialog`'s title whole: the title in a
// large bold font, and room for an icon and three buttons.
int titleWidth(const QWidget& dialog) {
    QFont font = dialog.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    return QFontMetrics(font).horizontalAdvance(dialog.windowTitle()) + 4 * 28;
}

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

        test::cell(w.page(), 443)->click();
        QTRY_COMPARE(stage->received(), QStringList{"D 12>A 3On"});
        QTRY_VERIFY(w.UndoAction->isEnabled());
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo Input D12 to Output A3 on (Stage)"));
        QVERIFY(f->device.received().isEmpty());
        QVERIFY(!w.controller(0).canUndo());

        w.showDevice(0);
        QCOMPARE(&w.page(), &w.page(0));
        QVERIFY(!w.UndoAction->isEnabled());
        QCOMPARE(w.UndoAction->text(), QStringLiteral("&Undo (FOH)"));
        test::cell(w.page(), 0)->click();
        QTRY_COMPARE(f->device.received(), QStringList{"D 1>D 1On"});
        QTRY_VERIFY(w.UndoAction->isEnabled());
        w.undo();
        QTRY_VERIFY(f->device.received().contains(QStringLiteral("D 1>D 1Off")));
        QVERIFY(w.controller(1).canUndo()); // Stage's step is still there
        QCOMPARE(stage->received(), QStringList{"D 12>A 3On"});

        // A page out of view keeps what it last sent, and its box shows it
        // again when the page is back.
        QVERIFY(!w.page(1).sentText().isEmpty());
        QCOMPARE(w.page(1).Text1->text(), QString());
        w.showDevice(1);
        QCOMPARE(w.page(1).Text1->text(), w.page(1).sentText().right(1024));

        const auto kept = PanelSettings().devices().devices;
        QCOMPARE(kept.size(), std::size_t{2});
        QCOMPARE(kept[0].name, QStringLiteral("FOH"));
        QCOMPARE(kept[1], (DeviceEntry{QStringLiteral("127.0.0.2"), QStringLiteral("Stage")}));
    }

    // Connect pressed on three pages in a row: each sequence runs on its own
    // and they end in the order pressed, each its connect wait after its press.
    void connectsPressedInARowEndInTheirOrder() {
        QVERIFY(addStage());
        auto balcony = sim::DeviceSimulator::onLoopback(
            {}, QHostAddress(QStringLiteral("127.0.0.3")), f->device.port());
        QVERIFY(balcony);
        VESKAR24form& w = *f->window;
        QCOMPARE(w.addDevice({QStringLiteral("127.0.0.3"), QStringLiteral("Balcony")}), QString());
        QCOMPARE(w.deviceCount(), 3);
        const std::array<quint16, 3> ports{f->device.port(), stage->port(), balcony->port()};
        LinkTimings timings = test::ShortTimings;
        timings.connectWaitMs = 400;
        QList<int> ended;
        QElapsedTimer clock;
        std::array<qint64, 3> pressedAt{};
        std::array<qint64, 3> endedAt{};
        for (int n = 0; n < 3; ++n) {
            DeviceLink& link = w.controller(n).link();
            link.setTimings(timings);
            w.page(n).txtHost->setText(QStringLiteral("127.0.0.%1").arg(n + 1));
            w.page(n).txtPort->setText(QString::number(ports[static_cast<std::size_t>(n)]));
            QObject::connect(&link, &DeviceLink::stateChanged, this, [&, n](LinkState state) {
                if (state == LinkState::Up) {
                    ended << n;
                    endedAt[static_cast<std::size_t>(n)] = clock.elapsed();
                }
            });
        }
        clock.start();
        for (int n = 0; n < 3; ++n) {
            if (n > 0)
                QTest::qWait(50); // apart by more than a device's answers vary
            pressedAt[static_cast<std::size_t>(n)] = clock.elapsed();
            w.page(n).cmdConnect->click();
        }
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(ended, (QList<int>{0, 1, 2}));
        for (std::size_t n = 0; n < 3; ++n) {
            const qint64 took = endedAt[n] - pressedAt[n];
            QVERIFY2(took >= timings.connectWaitMs && took < timings.connectWaitMs + 500,
                     qPrintable(QString::number(took)));
        }
        QTRY_VERIFY(w.controller(0).reported() && w.controller(1).reported() &&
                    w.controller(2).reported());
        QCOMPARE(balcony->received().mid(0, 2), (QStringList{"ackon", "status"}));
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
        test::cell(w.page(), 5)->click();
        QTRY_COMPARE(f->device.received(), QStringList{"D 6>D 1On"});
    }

    // A page out of view keeps its names and gain lists in its model alone:
    // shown again, they are made as the device and the operator left them,
    // with the focus where it was, the Tab order, the tips and the looks of
    // what happened meanwhile.
    void aPageShownAgainIsAsItsDeviceLeftIt() {
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(f->connectAndLoad());
        w.page(0).controls().gain(ChannelsPerSide + 4)->setFocus();
        QVERIFY(addStage());
        QVERIFY(!w.page(0).controls().hasChannels());
        w.showDevice(0);
        QCOMPARE(QApplication::focusWidget(), w.page(0).controls().gain(ChannelsPerSide + 4));
        QCOMPARE(test::tabWalk(w), test::expectedTabOrder(w));

        w.showDevice(1);
        w.controller(0).setFollow(true);
        f->device.state().gains[3] = 4; // by someone else, followed
        QTRY_COMPARE(w.page(0).gainEntry(3), 4);
        w.page(0).setChannelName(1, QStringLiteral("Vox")); // as a preset gives it
        w.controller(0).toggleProtection(19);
        f->device.stop();
        w.controller(0).link().requestStatus();
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller(0).link().isConnected(), 5000);

        w.showDevice(0);
        const MatrixControls& shown = w.page(0).controls();
        QCOMPARE(shown.gain(3)->currentIndex(), 4);
        QVERIFY(!shown.gain(3)->isEnabled()); // greyed by the loss, the value kept
        QCOMPARE(shown.name(1)->text(), QStringLiteral("Vox"));
        QCOMPARE(shown.name(1)->toolTip(), QStringLiteral("Vox"));
        QCOMPARE(shown.gain(1)->tip(), QStringLiteral("Input Vox gain"));
        QCOMPARE(shown.name(ChannelsPerSide + 18)->accessibleDescription(),
                 QStringLiteral("protected"));
        QCOMPARE(w.findChildren<QLabel*>(QStringLiteral("Padlock")).size(), 1);
        if (qEnvironmentVariableIntValue("VESKAR_SCREEN_SCROLLS") == 1) {
            // The output column stays in view as the grid scrolls across.
            const auto* panes = dynamic_cast<FrozenPaneArea*>(w.centralWidget());
            QVERIFY(panes);
            QVERIFY(panes->columnPane()->isAncestorOf(shown.gain(ChannelsPerSide + 18)));
            QVERIFY(panes->columnPane()->isAncestorOf(shown.name(ChannelsPerSide + 18)));
            QCOMPARE(panes->columnPane()->findChildren<QLabel*>(QStringLiteral("Padlock")).size(),
                     1);
        }
        // The other page went out of view in its turn.
        QVERIFY(!w.page(1).controls().hasChannels());
    }

    // What the operator was doing on a page goes on after a look at another
    // device: a name typed into keeps its own Ctrl+Z (the device's last step
    // is not taken back), and a gain list a loss greyed gets the focus back
    // when the device is connected again.
    void aSwitchKeepsWhatTheOperatorWasDoing() {
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        w.showDevice(0);
        test::cell(w.page(), 0)->click();
        QTRY_VERIFY(w.controller(0).canUndo());
        QLineEdit* name = w.page(0).controls().name(1);
        const QString before = name->text();
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Vox"));
        w.showDevice(1);
        w.showDevice(0);
        QCOMPARE(QApplication::focusWidget(), w.page(0).controls().name(1));
        f->device.clearReceived();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.page(0).controls().name(1)->text(), before);
        QTest::qWait(50);
        QVERIFY(f->device.received().isEmpty());
        QVERIFY(w.controller(0).canUndo());

        // A step of the device's ends the typing: the lists may go.
        test::cell(w.page(), 1)->click();
        QTRY_COMPARE(f->device.received().size(), 1);
        w.page(0).controls().gain(ChannelsPerSide + 4)->setFocus();
        f->device.restart(200);
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller(0).link().isConnected(), 5000);
        QVERIFY(QApplication::focusWidget() != w.page(0).controls().gain(ChannelsPerSide + 4));
        w.showDevice(1);
        QVERIFY(!w.page(0).controls().hasChannels());
        w.showDevice(0);
        QTRY_VERIFY(!f->device.restarting());
        w.page(0).cmdConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.controller(0).reported(), 5000);
        QTRY_COMPARE(QApplication::focusWidget(), w.page(0).controls().gain(ChannelsPerSide + 4));
    }

    // A device that came back with another setting says so on the strip,
    // in words a screen reader reads too; a click on it shows its page with
    // the Restore bar, and the restore brings the strip back to Connected.
    void theStripLeadsToTheRestoreBar() {
        QDir(LastKnownStore::defaultFolder()).removeRecursively();
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        w.controller(1).link().setTimings(f->timings);
        QVERIFY(connect(1, stage->port()));
        w.ReconnectAction->trigger(); // Stage's, shown
        test::cell(w.page(1), 443)->click();
        QTRY_VERIFY(!w.controller(1).link().pending().anyPending());
        w.showDevice(0);
        stage->restart(50); // and comes back empty
        const QString differs =
            QStringLiteral("Stage: Connected, differs from its last known setting");
        QTRY_COMPARE_WITH_TIMEOUT(w.deviceStrip()->text(1), differs, 5000);
        QCOMPARE(w.deviceStrip()->text(0), QStringLiteral("FOH: Connected"));
        QToolButton* entry = w.deviceStrip()->entry(1);
        QCOMPARE(entry->accessibleName(), differs);
        QVERIFY2(entry->accessibleDescription().contains(QStringLiteral("1 difference. Click to "
                                                                        "show its page and its "
                                                                        "Restore bar")),
                 qPrintable(entry->accessibleDescription()));
        QCOMPARE(w.shownIndex(), 0);

        entry->click();
        QCOMPARE(w.shownIndex(), 1);
        QCOMPARE(w.page().restoreBar()->differences(), std::size_t{1});
        w.page().restoreBar()->restoreButton()->click();
        QTRY_COMPARE(w.deviceStrip()->text(1), QStringLiteral("Stage: Connected"));
        QVERIFY(stage->state().crosspoints[443]);
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join(u'|')));
    }

    // Add Device opens a box: never inside a procedure's wait, which it
    // would hold until closed.
    void noDeviceBoxWhileAProcedureRuns() {
        QVERIFY(f->connectAndLoad());
        VESKAR24form& w = *f->window;
        int asked = 0;
        w.askNewDevice = [&](QString, DeviceTry) -> QCoro::Task<bool> {
            ++asked;
            co_return false;
        };
        QVERIFY(w.controller(0).presetSlot().acquire());
        w.AddDeviceAction->trigger();
        QCOMPARE(asked, 0);
        QCOMPARE(w.page().lastNote(), Refusal::busy(QStringLiteral("Add Device")).words());
        w.controller(0).presetSlot().release();
        w.AddDeviceAction->trigger();
        QCOMPARE(asked, 1);
    }

    // The real Add Device and Edit Device dialogs open and return, their
    // titles whole; their answer adds or changes, Cancel does nothing, and a
    // window closed under one ends its question without touching the window.
    void theDeviceDialogsAnswerBySignal_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("answered") << "ok";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("window closed under it") << "close window";
    }
    void theDeviceDialogsAnswerBySignal() {
        QFETCH(QString, gesture);
        const auto answer = [&](const std::function<void(QDialog&)>& fill) {
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(f->window.get()));
            if (gesture == QStringLiteral("ok")) {
                fill(*dialog);
                dialog->accept();
            } else if (gesture == QStringLiteral("cancel")) {
                dialog->reject();
            } else {
                f.reset();
            }
            QTRY_VERIFY(dialog.isNull());
        };
        f->window->show();
        f->window->AddDeviceAction->trigger(); // returns with the dialog open
        answer([](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Device"));
            QVERIFY(dialog.width() >= titleWidth(dialog));
            dialog.findChild<QLineEdit*>(QStringLiteral("NewDeviceAddress"))
                ->setText(QStringLiteral(" 127.0.0.2 "));
            dialog.findChild<QLineEdit*>(QStringLiteral("NewDeviceName"))
                ->setText(QStringLiteral("Stage"));
            dialog.findChild<QLineEdit*>(QStringLiteral("FirstDeviceName"))
                ->setText(QStringLiteral("FOH"));
        });
        if (!f)
            return;
        VESKAR24form& w = *f->window;
        if (gesture == QStringLiteral("cancel")) {
            QCOMPARE(w.deviceCount(), 1);
            return;
        }
        QCOMPARE(w.deviceCount(), 2);
        QCOMPARE(w.devices().name(0), QStringLiteral("FOH"));
        QCOMPARE(w.devices().name(1), QStringLiteral("Stage"));
        QCOMPARE(w.devices().address(1), QStringLiteral("127.0.0.2"));
        w.EditDeviceAction->trigger();
        answer([](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Device"));
            QVERIFY(dialog.width() >= titleWidth(dialog));
            auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("DeviceAddress"));
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("DeviceName"));
            QCOMPARE(address->text(), QStringLiteral("127.0.0.2"));
            QCOMPARE(name->text(), QStringLiteral("Stage"));
            name->setText(QStringLiteral(" Balcony "));
        });
        QCOMPARE(w.devices().name(1), QStringLiteral("Balcony"));
        QCOMPARE(w.devices().address(1), QStringLiteral("127.0.0.2"));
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
        test::cell(w.page(), 443)->click();
        w.showDevice(0);
        test::cell(w.page(), 443)->click();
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
        test::cell(w.page(), 30)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_COMPARE(stage->received(), QStringList{"D 7>D 2On"});
        QTRY_VERIFY(w.UndoAction->isEnabled());
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(stage->received().contains(QStringLiteral("D 7>D 2Off")));
        QVERIFY(f->device.received().isEmpty());
        // The undo has ended: its device may go.
        QTRY_COMPARE(w.controller(1).running(), 0);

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
        const std::optional<QString> refused =
            QCoro::waitFor(w.sceneRecall(QStringLiteral("Act 1"), Actor::window()));
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        QVERIFY(f->device.state().crosspoints[5]);
        QVERIFY(!f->device.state().crosspoints[7]);
        QVERIFY(stage->state().crosspoints[7]);
        QVERIFY(!stage->state().crosspoints[5]);
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join(u'|')));
    }

    // A refused Add Device keeps its dialog open with what was typed and the
    // reason shown in it; the refusal is a line of the panel's, not of the
    // device shown. The answer put right then adds the device.
    void aRefusedAddKeepsItsDialog_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another device's address") << "127.0.0.2"
                                                  << "Monitors"
                                                  << "Stage is at 127.0.0.2";
        QTest::newRow("another device's name") << "127.0.0.3"
                                               << "stage"
                                               << "devices 2 and 3 have one name";
        QTest::newRow("no address") << "127.0.0.3 x"
                                    << "Monitors"
                                    << "device 3: \u201c127.0.0.3 x\u201d is not an address: it "
                                       "holds a space or a control character";
    }
    void aRefusedAddKeepsItsDialog() {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        w.show();
        QCOMPARE(w.shownIndex(), 1);
        w.AddDeviceAction->trigger();
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* typedAddress = dialog->findChild<QLineEdit*>(QStringLiteral("NewDeviceAddress"));
        auto* typedName = dialog->findChild<QLineEdit*>(QStringLiteral("NewDeviceName"));
        typedAddress->setText(address);
        typedName->setText(name);
        dialog->accept();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(typedAddress->text(), address);
        QCOMPARE(typedName->text(), name);
        const auto* refusal = dialog->findChild<QLabel*>(QStringLiteral("DeviceRefusal"));
        QVERIFY(refusal && refusal->isVisible());
        const QString note = QStringLiteral("Device not added: ") + reason;
        QCOMPARE(refusal->text(), note);
        QCOMPARE(w.deviceCount(), 2);
        const QStringList logged = w.eventLog().lines().filter(QStringLiteral("Device not added"));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.front().mid(24), QStringLiteral("window: ") + note);

        typedAddress->setText(QStringLiteral("127.0.0.3"));
        typedName->setText(QStringLiteral("Monitors"));
        dialog->accept();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(w.deviceCount(), 3);
        QCOMPARE(w.devices().name(2), QStringLiteral("Monitors"));
    }

    // Edit Device moves a page to another address, checked against the list:
    // another device's address is refused in the dialog; a device that is
    // connected connects at its new address at once, its old link closed.
    void editDeviceMovesThePage() {
        QVERIFY(f->connectAndLoad());
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        w.show();
        QVERIFY(connect(1, stage->port()));
        auto balcony = sim::DeviceSimulator::onLoopback(
            {}, QHostAddress(QStringLiteral("127.0.0.3")), f->device.port());
        QVERIFY(balcony);
        f->device.clearReceived();
        w.EditDeviceAction->trigger();
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("DeviceAddress"));
        address->setText(QStringLiteral("127.0.0.1"));
        dialog->accept();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("DeviceRefusal"))->text(),
                 QStringLiteral("Device not changed: FOH is at 127.0.0.1"));
        QCOMPARE(w.page(1).hostText(), QStringLiteral("127.0.0.2"));
        QCOMPARE(w.devices().address(1), QStringLiteral("127.0.0.2"));

        address->setText(QStringLiteral("127.0.0.3"));
        dialog->accept();
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(w.page(1).hostText(), QStringLiteral("127.0.0.3"));
        QCOMPARE(w.devices().address(1), QStringLiteral("127.0.0.3"));
        QCOMPARE(PanelSettings().devices().devices[1],
                 (DeviceEntry{QStringLiteral("127.0.0.3"), QStringLiteral("Stage")}));
        QCOMPARE(
            w.eventLog()
                .lines()
                .filter(QStringLiteral("window: Device Stage moved from 127.0.0.2 to 127.0.0.3"))
                .size(),
            1);
        QTRY_VERIFY(balcony->received().contains(QStringLiteral("status")));
        QTRY_COMPARE(stage->openConnections(), 0);
        QTRY_COMPARE(w.deviceStrip()->text(1), QStringLiteral("Stage: Connected"));
        QVERIFY(f->device.received().isEmpty());
    }

    // Remove Device asks first when the device is connected, in a box that
    // opens and returns; No keeps it. One not connected goes at once.
    void removingAConnectedDeviceAsksFirst_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("yes");
        QTest::newRow("connected, No") << true << false;
        QTest::newRow("connected, Yes") << true << true;
        QTest::newRow("not connected") << false << false;
    }
    void removingAConnectedDeviceAsksFirst() {
        QFETCH(bool, connected);
        QFETCH(bool, yes);
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        w.show();
        if (connected)
            QVERIFY(connect(1, stage->port()));
        w.RemoveDeviceAction->trigger(); // returns with the box open
        if (!connected) {
            QCOMPARE(w.deviceCount(), 1);
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            return;
        }
        QCOMPARE(w.deviceCount(), 2);
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("VESKAR24"));
        QCOMPARE(box->text(), QStringLiteral("Remove Stage from the panel?\n"
                                             "Stage is connected: its connection closes."));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        QTRY_VERIFY(box.isNull());
        QCOMPARE(w.deviceCount(), yes ? 1 : 2);
        if (yes)
            QTRY_COMPARE(stage->openConnections(), 0);
        else
            QVERIFY(w.controller(1).link().isConnected());
    }

    // A page is one device: beside others its address box takes no typing,
    // and a preset loaded "with IP addr" whose address is another device's,
    // or no device's, is loaded on the page it was chosen on without it,
    // with a note; the next Connect goes to the page's own device. Alone,
    // the address goes to the box as ever. The file dialog names the device.
    void aLoadNeverMovesAPage_data() {
        QTest::addColumn<bool>("several");
        QTest::addColumn<QString>("presetHost");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<QString>("note");
        const QString fohs =
            QStringLiteral("The preset's address 127.0.0.1 is FOH's: loaded on Stage without it.");
        QTest::newRow("one device") << false << "127.0.0.9" << false << QString();
        QTest::newRow("its own address") << true << "127.0.0.2" << false << QString();
        QTest::newRow("another device's address") << true << "127.0.0.1" << false << fohs;
        QTest::newRow("another device's, outputs protected") << true << "127.0.0.1" << true << fohs;
        QTest::newRow("no device's address")
            << true << "127.0.0.9" << false
            << "The preset's address 127.0.0.9 is no listed device's: loaded on Stage without "
               "it. Device > Edit Device\u2026 changes Stage's address.";
    }
    void aLoadNeverMovesAPage() {
        QFETCH(bool, several);
        QFETCH(QString, presetHost);
        QFETCH(bool, protect);
        QFETCH(QString, note);
        QVERIFY(f->connectAndLoad());
        VESKAR24form& w = *f->window;
        sim::DeviceSimulator* target = &f->device;
        if (several) {
            QVERIFY(addStage());
            QVERIFY(connect(1, stage->port()));
            target = stage.get();
            stage->clearReceived();
        }
        const int on = w.shownIndex();
        const QString pageHost = w.page(on).hostText();
        if (protect)
            w.toggleProtection(24);
        f->device.clearReceived();
        QTemporaryDir presets;
        PresetSetting preset;
        preset.host = presetHost;
        preset.crosspoints[5] = 1;
        f->prompts.answers << test::writePreset(presets, QStringLiteral("show.vsk"), preset);
        QCoro::waitFor(w.loadPresetWithAddress());
        QCOMPARE(f->prompts.requests.last().device, several ? QStringLiteral("Stage") : QString());
        QTRY_VERIFY(target->state().crosspoints[5]);
        QCOMPARE(w.page(on).txtHost->isReadOnly(), several);
        if (!several) {
            QCOMPARE(w.page(on).hostText(), presetHost);
            return;
        }
        QCOMPARE(w.page(on).hostText(), pageHost);
        QCOMPARE(w.devices().address(on), pageHost);
        QVERIFY(f->device.received().isEmpty());
        const QStringList told =
            w.eventLog().lines().filter(QStringLiteral("The preset's address"));
        if (note.isEmpty()) {
            QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n')));
        } else {
            QVERIFY2(w.page(on).lastNote().startsWith(note), qPrintable(w.page(on).lastNote()));
            QCOMPARE(told.size(), 1);
        }
        // The next Connect on the page goes to its own device.
        QTRY_COMPARE(w.controller(on).running(), 0);
        stage->clearReceived();
        w.page(on).cmdConnect->click();
        QTRY_VERIFY(stage->received().contains(QStringLiteral("ackon")));
        QVERIFY(f->device.received().isEmpty());
        QTRY_COMPARE(w.deviceStrip()->text(on), QStringLiteral("Stage: Connected"));
    }

    // Every file dialog that acts on a device names it in its title beside
    // others; alone, the dialogs keep their titles.
    void fileDialogsNameTheirDevice_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("title");
        QTest::newRow("open, alone") << false << QString() << "Open";
        QTest::newRow("open, Stage") << false << "Stage"
                                     << "Open \u2013 Stage";
        QTest::newRow("save, alone") << true << QString() << "Save As";
        QTest::newRow("save, Stage") << true << "Stage"
                                     << "Save As \u2013 Stage";
    }
    void fileDialogsNameTheirDevice() {
        QFETCH(bool, save);
        QFETCH(QString, device);
        QFETCH(QString, title);
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        RealPrompts prompts;
        prompts.setParentWindow(&parent);
        FileDialogRequest request = loadDialogRequest(QDir::tempPath());
        request.device = device;
        QCoro::Task<std::optional<QString>> asked =
            save ? prompts.saveFile(request) : prompts.openFile(request);
        QPointer<QFileDialog> dialog =
            qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        dialog->reject();
        QVERIFY(!QCoro::waitFor(asked));

        // The window asks each dialog for the device shown.
        QVERIFY(f->connectAndLoad());
        if (!device.isEmpty()) {
            QVERIFY(addStage());
            QVERIFY(connect(1, stage->port()));
        }
        QCoro::waitFor(save ? f->window->savePreset() : f->window->compareWithPreset());
        QCOMPARE(f->prompts.requests.last().device, device);
    }

    // The scene list's own line follows the cue as it starts and as it goes,
    // on one device or several: never the cue before.
    void theScenesLineFollowsTheCue_data() {
        QTest::addColumn<bool>("several");
        QTest::newRow("one device") << false;
        QTest::newRow("two devices") << true;
    }
    void theScenesLineFollowsTheCue() {
        QFETCH(bool, several);
        sim::Faults slow;
        slow.acknowledgeDelayMs = 30;
        f = std::make_unique<PanelFixture>(slow);
        QVERIFY(f->connectAndLoad());
        VESKAR24form& w = *f->window;
        if (several) {
            stage = sim::DeviceSimulator::onLoopback(slow, SecondAddress, f->device.port());
            QVERIFY(stage);
            QCOMPARE(w.addDevice({QStringLiteral("127.0.0.2"), QStringLiteral("Stage")},
                                 QStringLiteral("FOH")),
                     QString());
            QVERIFY(connect(1, stage->port()));
        }
        QTemporaryDir scenes;
        for (int act = 1; act <= 2; ++act) {
            PresetSetting foh;
            foh.host = QStringLiteral("127.0.0.1");
            PresetSetting onStage;
            onStage.host = QStringLiteral("127.0.0.2");
            for (int k = 0; k < 4; ++k) {
                foh.crosspoints[static_cast<std::size_t>(act * 100 + k)] = 1;
                onStage.crosspoints[static_cast<std::size_t>(act * 100 + k)] = 1;
            }
            const QString name = QStringLiteral("Act %1").arg(act);
            if (several) {
                QVERIFY(QDir(scenes.path()).mkdir(name));
                test::writePreset(scenes, name + QStringLiteral("/front.vsk"), foh);
                test::writePreset(scenes, name + QStringLiteral("/stage.vsk"), onStage);
            } else {
                test::writePreset(scenes, name + QStringLiteral(".vsk"), foh);
            }
        }
        w.openScenesForRun(scenes.path());
        QLabel* line = w.sceneDock()->progressLabel;
        QVERIFY(!QCoro::waitFor(w.sceneRecall(QStringLiteral("Act 1"), Actor::window())));
        QCOMPARE(line->text(), QStringLiteral("Act 1: done"));

        QStringList seen;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, this, [&] {
            if (seen.isEmpty() || seen.last() != line->text())
                seen << line->text();
        });
        auto go = w.sceneRecall(QStringLiteral("Act 2"), Actor::window());
        QCOMPARE(line->text(), QStringLiteral("Act 2: under way")); // as it starts
        poll.start();
        QVERIFY(!QCoro::waitFor(std::move(go)));
        poll.stop();
        QCOMPARE(line->text(), QStringLiteral("Act 2: done"));
        for (const QString& text : std::as_const(seen))
            QVERIFY2(text.startsWith(QStringLiteral("Act 2: ")), qPrintable(seen.join(u'|')));
        const bool progressed = std::any_of(seen.begin(), seen.end(), [&](const QString& text) {
            return text.contains(QStringLiteral(" of ")) &&
                   (!several || text.contains(QStringLiteral(" on ")));
        });
        QVERIFY2(progressed, qPrintable(seen.join(u'|')));
    }

    // Rename and Remove keep the list; the next start makes every page again.
    void theListIsKeptAcrossARestart() {
        QVERIFY(addStage());
        VESKAR24form& w = *f->window;
        const QString stageAt = QStringLiteral("127.0.0.2");
        QCOMPARE(w.editDevice(1, {stageAt, QStringLiteral("foh")}),
                 QStringLiteral("devices 1 and 2 have one name"));
        QCOMPARE(w.editDevice(1, {stageAt, QStringLiteral("Balcony")}), QString());
        QVERIFY(!w.removeDevice(0).isEmpty());
        f->reopenWindow();
        QCOMPARE(f->window->deviceCount(), 2);
        QCOMPARE(f->window->devices().name(1), QStringLiteral("Balcony"));
        QCOMPARE(f->window->page(1).hostText(), QStringLiteral("127.0.0.2"));
        QCOMPARE(f->window->shownIndex(), 1); // the page shown as it closed
        QCOMPARE(f->window->removeDevice(1), QString());
        QCOMPARE(f->window->deviceCount(), 1);
        QCOMPARE(PanelSettings().devices().devices.size(), std::size_t{1});
    }
};

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
