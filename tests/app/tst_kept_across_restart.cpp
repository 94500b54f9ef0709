// What a restart keeps of a panel of several devices: each device's own
// Follow Device and Reconnect Automatically, the scene the next Go plays and
// the page shown; and what the command line turns on for one run alone.
#include "app/device_strip.h"
#include "app/scene_dock.h"
#include "presets/preset_diff.h"
#include "presets/save_preset.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAction>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace veskar;
using test::PanelFixture;

namespace {

const QStringList Names{QStringLiteral("FOH"), QStringLiteral("Stage"), QStringLiteral("Mon")};

// Each device's options as "FR": Follow, Reconnect, '-' where off.
QString optionsOf(const DeviceController& control) {
    return QString(control.follows() ? u'F' : u'-') + (control.reconnects() ? u'R' : u'-');
}

} // namespace

class TestKeptAcrossRestart : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;
    std::unique_ptr<PanelFixture> f;

    // FOH on the fixture's simulator, Stage at 127.0.0.2 and Mon at 127.0.0.3.
    bool addDevices() {
        VESKAR24form& w = *f->window;
        for (int n = 1; n < Names.size(); ++n) {
            const QString refused =
                w.addDevice({QStringLiteral("127.0.0.%1").arg(n + 1), Names[n]}, Names[0]);
            if (!refused.isEmpty()) {
                qWarning("%s", qPrintable(refused));
                return false;
            }
        }
        // On the test's short waits, as the fixture's own device.
        for (int n = 1; n < w.deviceCount(); ++n)
            w.controller(n).link().setTimings(f->timings);
        return w.deviceCount() == Names.size();
    }

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() {
        test::TemporarySettings::clear();
        f.reset();
    }
    void cleanup() { f.reset(); }

    // What the operator ticks on a page's Device menu is that device's, kept
    // for it alone, and shown on its own menu after a restart; a device
    // nobody ticked anything on starts with both off.
    void optionsPerDeviceAcrossARestart_data() {
        QTest::addColumn<bool>("earlier");      // an earlier version's pair, both on
        QTest::addColumn<QStringList>("ticks"); // "Stage+Reconnect", "FOH-Follow"
        QTest::addColumn<QStringList>("kept");  // per device, as optionsOf()
        QTest::newRow("nothing ticked") << false << QStringList{} << QStringList{"--", "--", "--"};
        QTest::newRow("Reconnect on Stage")
            << false << QStringList{"Stage+Reconnect"} << QStringList{"--", "-R", "--"};
        QTest::newRow("Follow on FOH, Reconnect on Mon")
            << false << QStringList{"FOH+Follow", "Mon+Reconnect"} << QStringList{"F-", "--", "-R"};
        QTest::newRow("Follow on all, then off on Stage")
            << false << QStringList{"FOH+Follow", "Stage+Follow", "Mon+Follow", "Stage-Follow"}
            << QStringList{"F-", "--", "F-"};
        QTest::newRow("an earlier version's pair is the first device's")
            << true << QStringList{} << QStringList{"FR", "--", "--"};
        QTest::newRow("an earlier version's pair, then Reconnect off on FOH")
            << true << QStringList{"FOH-Reconnect"} << QStringList{"F-", "--", "--"};
    }
    void optionsPerDeviceAcrossARestart() {
        QFETCH(bool, earlier);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, kept);
        if (earlier) {
            QSettings().setValue(QStringLiteral("Device/Follow"), true);
            QSettings().setValue(QStringLiteral("Device/Reconnect"), true);
        }
        f = std::make_unique<PanelFixture>();
        QVERIFY(addDevices());
        VESKAR24form& w = *f->window;
        for (const QString& tick : ticks) {
            const bool on = tick.contains(u'+');
            const QStringList parts = tick.split(QRegularExpression(QStringLiteral("[+-]")));
            w.showDevice(static_cast<int>(Names.indexOf(parts[0])));
            QAction* item =
                parts[1] == QLatin1String("Follow") ? w.FollowAction : w.ReconnectAction;
            QCOMPARE(item->isChecked(), !on);
            item->trigger();
        }

        f->reopenWindow();
        VESKAR24form& again = *f->window;
        QCOMPARE(again.deviceCount(), 3);
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(optionsOf(again.controller(n)), kept[n]);
            // Its own menu says so, whichever page was shown before.
            again.showDevice(n == 0 ? 1 : 0);
            again.showDevice(n);
            QCOMPARE(QString(again.FollowAction->isChecked() ? u'F' : u'-') +
                         (again.ReconnectAction->isChecked() ? u'R' : u'-'),
                     kept[n]);
        }
    }

    // --follow and --reconnect hold for every device of the run, one added
    // during it too, and a device not shown retries after a loss; nothing
    // of it is saved.
    void runOptionsReachEveryDevice() {
        f = std::make_unique<PanelFixture>();
        QVERIFY(addDevices());
        auto stage = sim::DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                                      f->device.port());
        QVERIFY(stage);
        VESKAR24form& w = *f->window;
        CommandLine line;
        line.follow = true;
        line.reconnect = true;
        w.applyRunOptions(line);
        for (int n = 0; n < w.deviceCount(); ++n)
            QCOMPARE(optionsOf(w.controller(n)), QStringLiteral("FR"));
        QCOMPARE(w.removeDevice(2), QString());
        QCOMPARE(w.addDevice({QStringLiteral("127.0.0.4"), QStringLiteral("Balcony")}), QString());
        QCOMPARE(optionsOf(w.controller(2)), QStringLiteral("FR"));
        w.controller(2).link().setTimings(f->timings);

        w.page(1).txtPort->setText(QString::number(stage->port()));
        w.showDevice(1);
        w.page(1).cmdConnect->click();
        QTRY_VERIFY(w.controller(1).reported());
        w.showDevice(0);
        stage->dropConnections();
        QTRY_COMPARE(w.deviceStrip()->text(1), QStringLiteral("Stage: Reconnecting"));
        QTRY_COMPARE_WITH_TIMEOUT(w.deviceStrip()->text(1), QStringLiteral("Stage: Connected"),
                                  5000);
        QVERIFY(w.controller(1).link().reconnectTries() >= 1);

        const QStringList keys = QSettings().allKeys();
        QVERIFY2(keys.filter(QStringLiteral("Follow")).isEmpty() &&
                     keys.filter(QStringLiteral("Reconnect")).isEmpty(),
                 qPrintable(keys.join(u' ')));
        f->reopenWindow();
        for (int n = 0; n < f->window->deviceCount(); ++n)
            QCOMPARE(optionsOf(f->window->controller(n)), QStringLiteral("--"));
    }

    // The next Go after a restart plays the scene the last one left
    // selected, not the first; a scene no longer there selects nothing, and
    // a Go then plays nothing, with no box.
    void aRestartKeepsTheSelectedScene_data() {
        QTest::addColumn<QString>("removed"); // a scene taken away while the panel was closed
        QTest::addColumn<QString>("selected");
        QTest::newRow("kept") << QString() << "Scene 2";
        QTest::newRow("its scene taken away") << "Scene 2" << QString();
        QTest::newRow("another scene taken away") << "Scene 1"
                                                  << "Scene 2";
    }
    void aRestartKeepsTheSelectedScene() {
        QFETCH(QString, removed);
        QFETCH(QString, selected);
        QTemporaryDir scenes;
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        // Each scene routes one input of its own to output 1.
        for (int n = 1; n <= 3; ++n) {
            PresetSetting scene = settingOnPanel(f->window->page());
            scene.crosspoints[static_cast<std::size_t>(crosspointIndex(n, 1))] = 1;
            test::writePreset(scenes, QStringLiteral("Scene %1.vsk").arg(n), scene);
        }
        f->window->openScenesForRun(scenes.path());
        f->window->sceneNext();
        const auto first = QCoro::waitFor(f->window->sceneGo(Actor::window()));
        QVERIFY2(!first, qPrintable(first.value_or(QString())));
        QVERIFY(f->device.state().crosspoints[static_cast<std::size_t>(crosspointIndex(1, 1))]);

        f->reopenWindow();
        f->aimAtSimulator();
        if (!removed.isEmpty())
            QVERIFY(QFile::remove(scenes.filePath(removed + QStringLiteral(".vsk"))));
        QVERIFY(f->connectAndLoad());
        f->window->openScenesForRun(scenes.path());
        const Scene* now = f->window->controller().scenes().list().selectedScene();
        QCOMPARE(now ? now->name : QString(), selected);
        QCOMPARE(f->window->sceneDock()->list->currentRow(),
                 f->window->controller().scenes().list().selected());
        f->device.clearReceived();
        const auto go = QCoro::waitFor(f->window->sceneGo(Actor::window()));
        QCOMPARE(go.has_value(), selected.isEmpty());
        QVERIFY2(f->prompts.messages.isEmpty(), qPrintable(f->prompts.messages.join(u'|')));
        // Scene 2 in place of Scene 1, or Scene 1 left as it was.
        const bool holdsFirst =
            f->device.state().crosspoints[static_cast<std::size_t>(crosspointIndex(1, 1))];
        const bool holdsSecond =
            f->device.state().crosspoints[static_cast<std::size_t>(crosspointIndex(2, 1))];
        QCOMPARE(holdsSecond, !selected.isEmpty());
        QCOMPARE(holdsFirst, selected.isEmpty());
        if (selected.isEmpty())
            QVERIFY(f->device.received().isEmpty());
    }

    // The page shown when the panel closed is shown again, its menus with
    // it; a page that is no longer there falls back to the first, with no box.
    void aRestartKeepsThePageShown() {
        f = std::make_unique<PanelFixture>();
        QVERIFY(addDevices());
        VESKAR24form& w = *f->window;
        w.showDevice(1);
        w.setReconnectAutomatically(true); // Stage's
        f->reopenWindow();
        QCOMPARE(f->window->shownIndex(), 1);
        QCOMPARE(&f->window->controller(), &f->window->controller(1));
        QVERIFY(f->window->ReconnectAction->isChecked());
        QCOMPARE(f->window->deviceTabs()->currentIndex(), 1);

        // Mon shown, Stage before it removed: Mon moves up, still shown.
        f->window->showDevice(2);
        QCOMPARE(f->window->removeDevice(1), QString());
        QCOMPARE(f->window->shownIndex(), 1);
        f->reopenWindow();
        QCOMPARE(f->window->shownIndex(), 1);
        QCOMPARE(f->window->devices().name(1), QStringLiteral("Mon"));

        // A settings file that names a page beyond the list.
        QSettings().setValue(QStringLiteral("Window/ShownDevice"), 7);
        f->reopenWindow();
        QCOMPARE(f->window->shownIndex(), 0);
        QVERIFY(f->prompts.messages.isEmpty());
    }
};

QTEST_MAIN(TestKeptAcrossRestart)
#include "tst_kept_across_restart.moc"
