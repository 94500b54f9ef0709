// The last known setting of a device address, offered back when the device
// reports otherwise after a connect.
#include "app/compare_window.h"
#include "app/restore_bar.h"
#include "presets/last_known_store.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "presets/save_preset.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

namespace {

const int RouteA = crosspointIndex(3, 5);
const int RouteB = crosspointIndex(10, 20);
constexpr int Gain = 30;

// The operator routes two inputs and turns a gain, and the device confirms it.
bool makeASetting(PanelFixture& f) {
    test::cell(f.window->page(), RouteA)->click();
    test::cell(f.window->page(), RouteB)->click();
    f.window->page().controls().gain(Gain)->setCurrentIndex(16);
    return QTest::qWaitFor(
        [&] {
            return !f.window->controller().link().pending().anyPending() &&
                   f.window->controller().link().confirmed().gains[Gain] == 16;
        },
        3000);
}

// The device restarts empty, and the panel connects to it again.
bool restartEmptyAndConnect(PanelFixture& f) {
    const quint16 port = f.device.port();
    f.device.stop();
    // The panel has seen the loss (and locked the grid) before it connects again.
    if (!QTest::qWaitFor([&] { return !f.window->Open->isEnabled(); }, 3000))
        return false;
    f.device.state().reset();
    if (!f.device.listen(QHostAddress(QHostAddress::LocalHost), port))
        return false;
    f.prompts.messages.clear();
    f.device.clearReceived();
    return f.connectAndLoad();
}

bool deviceHoldsTheSetting(PanelFixture& f) {
    const auto& state = f.device.state();
    int routes = 0;
    for (bool on : state.crosspoints)
        routes += on ? 1 : 0;
    return routes == 2 && state.crosspoints[RouteA] && state.crosspoints[RouteB] &&
           state.gains[Gain] == 16;
}

bool deviceIsEmpty(PanelFixture& f) {
    for (bool on : f.device.state().crosspoints)
        if (on)
            return false;
    return f.device.state().gains[Gain] != 16;
}

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() {
        QSettings().clear();
        QDir(LastKnownStore::defaultFolder()).removeRecursively();
    }

    // A remote controller's scene while the bar waits does not answer it for
    // the operator, but the bar follows the device: it counts what a restore
    // would send now, or goes when the device holds the last known setting
    // again; its list shows the differences, and Restore brings it all back.
    void theOfferFollowsARemoteRecall_data() {
        QTest::addColumn<bool>("backToKnown");
        QTest::newRow("another scene") << false;
        QTest::newRow("the known setting") << true;
    }
    void theOfferFollowsARemoteRecall() {
        QFETCH(bool, backToKnown);
        QTemporaryDir presets;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(makeASetting(f));
        const PresetSetting known = settingOnPanel(f.window->page());
        QVERIFY(restartEmptyAndConnect(f));
        RestoreBar* bar = f.window->page().restoreBar();
        QCOMPARE(bar->differences(), std::size_t{3});
        PresetSetting scene = backToKnown ? known : settingOnPanel(f.window->page());
        if (!backToKnown)
            for (const int k : {0, 1, 2, 3, RouteA})
                scene.crosspoints[static_cast<std::size_t>(k)] = 1;
        QFile file(presets.filePath(QStringLiteral("scene.vsk")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(encodePreset(scene)) > 0);
        file.close();
        f.window->openScenesForRun(presets.path());
        const std::optional<QString> refused = QCoro::waitFor(f.window->sceneRecall(
            QStringLiteral("scene"), Actor::remote(QStringLiteral("127.0.0.1:9000"))));
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        QVERIFY(f.prompts.messages.isEmpty());
        if (backToKnown) {
            QVERIFY(bar->isHidden());
            QVERIFY(deviceHoldsTheSetting(f));
            return;
        }
        QVERIFY(!bar->isHidden());
        // Four routes to take off, RouteB and the gain to give back.
        QCOMPARE(bar->differences(), std::size_t{6});
        QVERIFY(bar->text().contains(QStringLiteral("6 differences")));
        bar->differencesButton()->click();
        QVERIFY(f.window->compareWindow());
        QVERIFY(f.window->page().isMarked(0) && f.window->page().isMarked(RouteB) &&
                !f.window->page().isMarked(RouteA));
        f.window->compareWindow()->close();
        f.device.clearReceived();
        bar->restoreButton()->click();
        QTRY_VERIFY(deviceHoldsTheSetting(f));
        QVERIFY(bar->isHidden());
        QVERIFY(!f.device.received().contains(QStringLiteral("All Off")));
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // The offer counts in words, singular for one, on the bar and in the log.
    void theOfferWordsItsCount_data() {
        QTest::addColumn<int>("routes");
        QTest::addColumn<QString>("words");
        QTest::newRow("one") << 1 << "1 difference";
        QTest::newRow("two") << 2 << "2 differences";
    }
    void theOfferWordsItsCount() {
        QFETCH(int, routes);
        QFETCH(QString, words);
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        for (int n = 0; n < routes; ++n)
            test::cell(f.window->page(), n == 0 ? RouteA : RouteB)->click();
        QTRY_VERIFY(!f.window->controller().link().pending().anyPending());
        QVERIFY(restartEmptyAndConnect(f));
        RestoreBar* bar = f.window->page().restoreBar();
        QCOMPARE(bar->differences(), static_cast<std::size_t>(routes));
        QCOMPARE(bar->text(),
                 QStringLiteral("The device differs from the last known setting: %1.").arg(words));
        const QStringList logged = f.window->eventLog().lines().filter(QRegularExpression(
            QStringLiteral("differs from the last known setting: %1$").arg(words)));
        QCOMPARE(logged.size(), 1);
    }

    // Restore sends what the bar counted and listed, even when the file
    // behind it has gone or changed while the bar waited.
    void restoreSendsWhatTheBarCounted() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(makeASetting(f));
        QVERIFY(restartEmptyAndConnect(f));
        RestoreBar* bar = f.window->page().restoreBar();
        QCOMPARE(bar->differences(), std::size_t{3});
        QVERIFY(QFile::remove(
            LastKnownStore().pathFor(DeviceIdentity(f.window->page().txtHost->text().toStdString(),
                                                    f.window->page().txtPort->text().toUShort()))));
        bar->restoreButton()->click();
        QTRY_VERIFY(deviceHoldsTheSetting(f));
        QVERIFY(bar->isHidden());
    }

    // Restore sends only what differs, never "All Off", as one step the
    // operator can undo; Keep leaves the device as it is and makes its
    // setting the one kept. A step of the operator's own while the bar waits
    // (a recall) keeps the device's setting too, and the last known setting
    // follows the show again.
    void restoreOrKeep_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("restore") << "restore";
        QTest::newRow("keep") << "keep";
        QTest::newRow("a recall instead") << "recall";
    }
    void restoreOrKeep() {
        QFETCH(QString, answer);
        const bool restore = answer == QLatin1String("restore");
        QTemporaryDir presets;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.window->page().restoreBar()->isHidden());
        QVERIFY(makeASetting(f));
        f.window->page().setChannelName(ChannelsPerSide + 4, QStringLiteral("Monitor L"));
        QVERIFY(restartEmptyAndConnect(f));
        RestoreBar* bar = f.window->page().restoreBar();
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->text(),
                 QStringLiteral("The device differs from the last known setting: 3 differences."));
        QVERIFY(f.prompts.messages.isEmpty()); // nothing blocks
        f.window->page().setChannelName(ChannelsPerSide + 4, QString());
        if (restore) {
            bar->restoreButton()->click();
        } else if (answer == QLatin1String("keep")) {
            bar->keepButton()->click();
        } else {
            PresetSetting scene = settingOnPanel(f.window->page());
            scene.crosspoints[RouteB] = 1;
            const QString path = presets.filePath(QStringLiteral("scene.vsk"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(encodePreset(scene)) > 0);
            file.close();
            f.prompts.answers << path;
            f.window->RecallChanges->trigger();
            QTRY_COMPARE(f.window->controller().running(), 0);
            QVERIFY(f.device.state().crosspoints[RouteB]);
            f.prompts.messages.clear();
        }
        QVERIFY(bar->isHidden());
        if (restore) {
            QTRY_VERIFY(deviceHoldsTheSetting(f));
            QVERIFY(!f.device.received().contains(QStringLiteral("All Off")));
            QCOMPARE(f.window->page().channelName(ChannelsPerSide + 4),
                     QStringLiteral("Monitor L"));
            // A step once the restore has ended, a moment after the device holds it.
            QTRY_VERIFY(f.window->UndoAction->isEnabled());
            QVERIFY(f.window->UndoAction->text().contains(QStringLiteral("Restore")));
            QVERIFY(f.prompts.messages.isEmpty());
        } else if (answer == QLatin1String("keep")) {
            QTest::qWait(200);
            QVERIFY(deviceIsEmpty(f));
            QVERIFY(!f.window->UndoAction->isEnabled());
        }
        // The choice is what is known now: a further connect offers nothing.
        f.device.dropConnections();
        QTRY_VERIFY(!f.window->Open->isEnabled());
        QVERIFY(f.connectAndLoad());
        QVERIFY(bar->isHidden());
    }

    // The setting outlives the panel: a second window, started after the
    // first closed, offers it back.
    void survivesARestartOfThePanel() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(makeASetting(f));
        f.window.reset(); // closing keeps it at once
        const quint16 port = f.device.port();
        f.device.stop();
        f.device.state().reset();
        QVERIFY(f.device.listen(QHostAddress(QHostAddress::LocalHost), port));
        f.reopenWindow();
        // The address box holds the device last connected to.
        QCOMPARE(f.window->page().txtHost->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(f.connectAndLoad());
        QVERIFY(!f.window->page().restoreBar()->isHidden());
        f.window->page().restoreBar()->restoreButton()->click();
        QTRY_VERIFY(deviceHoldsTheSetting(f));
    }

    // What the device confirmed is kept a second after its last change, not
    // while changes keep coming: a load's or a fader's moves are one write.
    void keptASecondAfterTheLastChange() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        const LastKnownStore store;
        const DeviceIdentity device("127.0.0.1", f.device.port());
        QTRY_VERIFY(store.load(device).has_value()); // the connect's own setting
        const auto routed = [&] {
            const auto kept = store.load(device);
            return kept && kept->crosspoints[RouteA] != 0;
        };
        QElapsedTimer clock;
        clock.start();
        test::cell(f.window->page(), RouteA)->click();
        QTest::qWait(700);
        test::cell(f.window->page(), RouteB)->click();
        QTest::qWait(500);
        // A second after the first change, but not after the last; a machine
        // so slow that the waits overran past both cannot tell them apart.
        if (clock.elapsed() >= 1600)
            QSKIP("the waits overran the second after the last change");
        QVERIFY(!routed());
        QTest::qWait(200);
        f.window->page().controls().gain(Gain)->setCurrentIndex(16);
        QTRY_VERIFY(routed());
        QVERIFY2(clock.elapsed() >= 2300, qPrintable(QString::number(clock.elapsed())));
        const auto kept = store.load(device);
        QVERIFY(kept->crosspoints[RouteB] != 0);
        QCOMPARE(kept->gains[Gain], 16);
    }

    // The address box starts with the device last connected to, the default
    // only when there is none; an address on the command line wins.
    void remembersTheLastAddress() {
        test::ScriptedPrompts prompts;
        auto window = std::make_unique<VESKAR24form>(prompts);
        QCOMPARE(window->page().txtHost->text(), QString::fromLatin1(VESKAR24form::DefaultHost));
        window.reset();
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QCOMPARE(QSettings().value(QStringLiteral("Device/LastHost")).toString(),
                 QStringLiteral("127.0.0.1"));
        window = std::make_unique<VESKAR24form>(prompts);
        QCOMPARE(window->page().txtHost->text(), QStringLiteral("127.0.0.1"));
        CommandLine line;
        line.hosts = {{QStringLiteral("127.0.0.2"), {}}};
        QCoro::waitFor(window->startFrom(line));
        QCOMPARE(window->page().txtHost->text(), QStringLiteral("127.0.0.2"));
        QVERIFY(!window->controller().link().isConnected());
    }

    // A full load of the panel's own is no reason for the bar, nor is a
    // device that holds what was known.
    void noBarForTheOwnLoadOrAnEqualDevice() {
        QTemporaryDir dir;
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QVERIFY(makeASetting(f));
        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.1");
        preset.gains.fill(12);
        preset.crosspoints[7] = 1;
        const QString path = dir.filePath(QStringLiteral("own.vsk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodePreset(preset));
        file.close();
        f.prompts.answers = {path};
        QCoro::waitFor(f.window->loadPresetWithoutAddress());
        QVERIFY(f.device.received().contains(QStringLiteral("All Off")));
        QVERIFY(f.window->page().restoreBar()->isHidden());
        QTRY_VERIFY(f.device.state().crosspoints[7]);
        f.device.dropConnections();
        QTRY_VERIFY(!f.window->Open->isEnabled());
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.window->page().restoreBar()->isHidden());
        QTRY_VERIFY(f.device.state().crosspoints[7]);
    }

    // The names kept with the last known setting are the operator's: back on
    // the window when the device matches it, or when the window shows only
    // the default names, and never written over by them.
    void storedNamesSurviveAConnect_data() {
        QTest::addColumn<bool>("deviceMatches");
        QTest::newRow("device matches") << true;
        QTest::newRow("device differs") << false;
    }
    void storedNamesSurviveAConnect() {
        QFETCH(bool, deviceMatches);
        PanelFixture f;
        PresetSetting known;
        known.gains.fill(NeutralGainEntry);
        for (int n = 0; n < NameCount; ++n)
            known.names[static_cast<std::size_t>(n)] = QStringLiteral("Name %1").arg(n + 1);
        if (!deviceMatches)
            known.crosspoints[RouteA] = 1;
        const LastKnownStore store;
        QVERIFY(store.save(DeviceIdentity("127.0.0.1", f.device.port()), known));
        QVERIFY(f.connectAndLoad());
        QCOMPARE(f.window->page().channelName(0), QStringLiteral("Name 1"));
        QCOMPARE(f.window->page().channelName(NameCount - 1),
                 QStringLiteral("Name %1").arg(NameCount));
        QCOMPARE(f.window->page().restoreBar()->isHidden(), deviceMatches);
        if (!deviceMatches)
            f.window->page().restoreBar()->keepButton()->click();
        f.window.reset(); // closing writes the last known setting at once
        const auto kept = store.load(DeviceIdentity("127.0.0.1", f.device.port()));
        QVERIFY(kept);
        QCOMPARE(kept->names[0], QStringLiteral("Name 1"));
        QCOMPARE(kept->crosspoints[RouteA], 0);
    }

    // A last known file that cannot be read whole is set aside and said,
    // never written over by the device's setting.
    void damagedLastKnownIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("\x7f\x01garbage\r\n");
        PresetSetting whole;
        whole.gains.fill(NeutralGainEntry);
        const QByteArray full = encodePreset(whole);
        QTest::newRow("truncated") << full.left(full.size() / 2);
        QByteArray loud = full;
        const qsizetype last = loud.lastIndexOf(" 12\r\n");
        QVERIFY(last > 0);
        loud.replace(last, 6, " 99\r\n");
        QTest::newRow("gain of 99") << loud;
    }
    void damagedLastKnownIsSetAside() {
        QFETCH(QByteArray, bytes);
        PanelFixture f;
        const LastKnownStore store;
        const QString path = store.pathFor(DeviceIdentity("127.0.0.1", f.device.port()));
        QVERIFY(QDir().mkpath(store.folder()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QVERIFY(f.connectAndLoad());
        QVERIFY(f.window->page().lastNote().contains(QStringLiteral("could not be read")));
        QVERIFY(f.window->page().restoreBar()->isHidden());
        f.window.reset();
        QFile aside(path + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        QVERIFY(store.load(DeviceIdentity("127.0.0.1", f.device.port())));
    }

    // One panel keeps a device's last known setting at a time: a second one
    // on the same home folder says so and writes nothing, and offers nothing.
    void onePanelKeepsTheLastKnownSetting() {
        PanelFixture first;
        QVERIFY(first.connectAndLoad());
        QVERIFY(makeASetting(first));
        QTRY_VERIFY(QFile::exists(
            LastKnownStore().pathFor(DeviceIdentity("127.0.0.1", first.device.port()))));
        PanelFixture second;
        QVERIFY(second.connectAndLoad(first.device.port(), 3000));
        QVERIFY(second.window->page().lastNote().contains(QStringLiteral("Another panel keeps")));
        QVERIFY(second.window->page().restoreBar()->isHidden());
        // The second panel's change is not written by it; the first one writes
        // what it confirmed.
        const QString path =
            LastKnownStore().pathFor(DeviceIdentity("127.0.0.1", first.device.port()));
        const QDateTime written = QFileInfo(path).lastModified();
        test::cell(second.window->page(), crosspointIndex(7, 7))->click();
        QTRY_VERIFY(!second.window->controller().link().pending().anyPending());
        second.window.reset();
        QCOMPARE(QFileInfo(path).lastModified(), written);
        // Once the first panel has gone, the next one keeps it.
        first.window.reset();
        PanelFixture third;
        QVERIFY(third.connectAndLoad(first.device.port(), 3000));
        QVERIFY(!third.window->page().lastNote().contains(QStringLiteral("Another panel keeps")));
    }
};

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
