#include "control/device_controller.h"
#include "control/device_set.h"
#include "presets/last_known_store.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "presets/protection_store.h"
#include "settings/panel_settings.h"
#include "sim/device_simulator.h"
#include "support/linked_panel.h"
#include "support/loudness_watch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <random>

using namespace veskar;
using sim::DeviceSimulator;
using Kind = DeviceGo::Kind;
using Connection = DeviceSet::Connection;

enum StripFault { LateAnswers, SilentPartWay, RestartsEmpty };

Q_DECLARE_METATYPE(veskar::DeviceSet::Summary)

namespace {

constexpr LinkTimings Quick{.connectWaitMs = 100,
                            .answerSilenceMs = 1000,
                            .reportSilenceMs = 2000,
                            .loadPauseMs = 100,
                            .followSecondMs = 100,
                            .reconnectIntervalMs = 200};

// One device of the panel: a simulator on its loopback address, and its
// controller behind a scripted panel that sends through the real link.
struct Device {
    Device(const QString& address, quint16 port, EventLog& log, PanelSettings& settings)
        : panel(port), control(panel, log, settings) {
        panel.host = address;
        panel.attach(control.link());
        control.link().setTimings(Quick);
    }
    test::LinkedPanel panel;
    DeviceController control;
};

PresetSetting presetFor(const QString& address, std::mt19937& random) {
    const MatrixSetting matrix = test::randomSetting(random);
    PresetSetting preset;
    preset.host = address;
    preset.crosspoints = matrix.crosspoints;
    preset.gains = matrix.gains;
    for (int n = 0; n < NameCount; ++n)
        preset.names[static_cast<std::size_t>(n)] = QStringLiteral("%1 %2").arg(address).arg(n);
    return preset;
}

MatrixSetting heldBy(DeviceSimulator& device) {
    MatrixSetting held;
    for (int k = 0; k < CrosspointCount; ++k)
        held.crosspoints[static_cast<std::size_t>(k)] = device.state().crosspoints[k] ? 1 : 0;
    held.gains = device.state().gains;
    return held;
}

bool writePreset(const QString& path, const PresetSetting& preset) {
    QFile file(path);
    const QByteArray bytes = encodePreset(preset);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Two devices on 127.0.0.1 and 127.0.0.2, one port, inside the test's own
// network namespace, each driven by its own controller.
class TestDeviceSet : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<PanelSettings> settings;
    std::unique_ptr<DeviceSimulator> stageDevice;
    std::unique_ptr<DeviceSimulator> fohDevice;
    std::unique_ptr<Device> stage;
    std::unique_ptr<Device> foh;
    std::unique_ptr<DeviceSet> set;
    // Every line either device received, in the order they came.
    QStringList traffic;
    std::mt19937 random{33};

    bool connect(Device& device) {
        device.control.connectToDevice();
        return QTest::qWaitFor([&] { return device.control.reported(); }, 5000);
    }

    // A folder scene "Act 1" with a preset for each device.
    QString sceneFolder(const PresetSetting& forStage, const PresetSetting& forFoh) {
        const QString scene = folder.filePath(QStringLiteral("Act 1"));
        QDir().mkpath(scene);
        writePreset(scene + QStringLiteral("/Act 1 - Stage.vsk"), forStage);
        writePreset(scene + QStringLiteral("/Act 1 - FOH.vsk"), forFoh);
        return scene;
    }

private Q_SLOTS:
    void init() {
        set.reset();
        stage.reset();
        foh.reset();
        traffic.clear();
        // Each test from nothing kept: an earlier test's last known setting
        // would be offered back. Each test writes its scene afresh.
        QDir(LastKnownStore::defaultFolder()).removeRecursively();
        QDir(folder.filePath(QStringLiteral("Act 1"))).removeRecursively();
        // Protections are kept per device, which every test here reaches anew.
        QDir(ProtectionStore::defaultFolder()).removeRecursively();
        log = std::make_unique<EventLog>(folder.path());
        settings = std::make_unique<PanelSettings>();
        // The device's own port where the namespace leaves it free.
        stageDevice = DeviceSimulator::onLoopback({}, QHostAddress::LocalHost, 10001);
        if (!stageDevice)
            stageDevice = DeviceSimulator::onLoopback({}, QHostAddress::LocalHost);
        QVERIFY(stageDevice);
        fohDevice = DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                                stageDevice->port());
        QVERIFY(fohDevice);
        QObject::connect(stageDevice.get(), &DeviceSimulator::lineReceived, this,
                         [this](const QString& line) { traffic << "Stage " + line; });
        QObject::connect(fohDevice.get(), &DeviceSimulator::lineReceived, this,
                         [this](const QString& line) { traffic << "FOH " + line; });
        const quint16 port = stageDevice->port();
        stage = std::make_unique<Device>(QStringLiteral("127.0.0.1"), port, *log, *settings);
        foh = std::make_unique<Device>(QStringLiteral("127.0.0.2"), port, *log, *settings);
        set = std::make_unique<DeviceSet>();
        set->add(stage->control, QStringLiteral("Stage"), QStringLiteral("127.0.0.1"));
        set->add(foh->control, QStringLiteral("FOH"), QStringLiteral("127.0.0.2"));
    }

    void cleanup() {
        if (stage)
            stage->control.closing();
        if (foh)
            foh->control.closing();
        // Closing ends every wait, and with it every procedure and Go.
        if (stage)
            QCOMPARE(stage->control.running(), 0);
        if (foh)
            QCOMPARE(foh->control.running(), 0);
        if (set)
            QVERIFY(!set->going());
    }

    // Whose address a preset's is, and whether a device's page may take it:
    // alone, always; beside others, only its own.
    void aPresetsAddressIsOneDevicesOrNone_data() {
        QTest::addColumn<bool>("alone");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("note");
        QTest::newRow("its own") << false << 0 << "127.0.0.1" << 0 << QString();
        QTest::newRow("another device's")
            << false << 0 << "127.0.0.2" << 1
            << "The preset's address 127.0.0.2 is FOH's: loaded on Stage without it.";
        QTest::newRow("no device's")
            << false << 1 << "127.0.0.9" << -1
            << "The preset's address 127.0.0.9 is no listed device's: loaded on FOH without it. "
               "Device > Edit Device\u2026 changes FOH's address.";
        QTest::newRow("one device alone") << true << 0 << "127.0.0.9" << -1 << QString();
    }
    void aPresetsAddressIsOneDevicesOrNone() {
        QFETCH(bool, alone);
        QFETCH(int, page);
        QFETCH(QString, host);
        QFETCH(int, owner);
        QFETCH(QString, note);
        if (alone)
            QVERIFY(set->remove(1));
        QCOMPARE(set->indexOfAddress(host), owner);
        QCOMPARE(set->presetAddressNote(page, host).value_or(QString()), note);
    }

    // Go recalls both presets at once, each in the safe order, as one step
    // of its own device, and each device ends holding its own preset.
    void goRecallsEachDevicesPresetAtOnce() {
        QVERIFY(connect(*stage));
        QVERIFY(connect(*foh));
        const PresetSetting forStage = presetFor(QStringLiteral("127.0.0.1"), random);
        const PresetSetting forFoh = presetFor(QStringLiteral("127.0.0.2"), random);
        test::LoudnessWatch stageWatch(heldBy(*stageDevice), matrixOf(forStage));
        test::LoudnessWatch fohWatch(heldBy(*fohDevice), matrixOf(forFoh));
        // Each line finds the device as every earlier one left it.
        QObject::connect(
            stageDevice.get(), &DeviceSimulator::lineReceived, this, [&](const QString& line) {
                stageWatch.look(stageDevice->state().crosspoints, stageDevice->state().gains, line);
            });
        QObject::connect(
            fohDevice.get(), &DeviceSimulator::lineReceived, this, [&](const QString& line) {
                fohWatch.look(fohDevice->state().crosspoints, fohDevice->state().gains, line);
            });
        traffic.clear();
        QSignalSpy ended(set.get(), &DeviceSet::goEnded);

        const SceneGo go = QCoro::waitFor(set->go(sceneFolder(forStage, forFoh)));

        QCOMPARE(go.scene, QStringLiteral("Act 1"));
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: done"}));
        QVERIFY(go.succeeded());
        QCOMPARE(ended.size(), 1);
        // Each device's own log line names it once, by its line's name.
        const QStringList told = log->lines().filter(QStringLiteral("Go \u201cAct 1\u201d: "));
        QCOMPARE(told.size(), 2);
        for (const QString& line : told)
            QVERIFY2(line.endsWith(QStringLiteral("Go \u201cAct 1\u201d: done")), qPrintable(line));
        QCOMPARE(heldBy(*stageDevice), matrixOf(forStage));
        QCOMPARE(heldBy(*fohDevice), matrixOf(forFoh));
        QCOMPARE(stage->panel.names[3], QStringLiteral("127.0.0.1 3"));
        QCOMPARE(foh->panel.names[3], QStringLiteral("127.0.0.2 3"));
        for (const auto* watch : {&stageWatch, &fohWatch}) {
            QVERIFY2(watch->breaks().isEmpty(), qPrintable(watch->breaks().join('\n')));
            QVERIFY(watch->looks() > 20);
        }
        for (Device* device : {stage.get(), foh.get()}) {
            QVERIFY(device->control.canUndo());
            QCOMPARE(device->control.undoText(), QStringLiteral("&Undo Recall \u201cAct 1\u201d"));
        }
        // Side by side, not one after the other: the second device's first
        // change reached it before the first device's last one.
        const auto changes = [&](const QString& who) {
            QList<int> at;
            for (int i = 0; i < traffic.size(); ++i)
                if (traffic[i].startsWith(who + ' ') && !traffic[i].endsWith(" status"))
                    at << static_cast<int>(i);
            return at;
        };
        const QList<int> stageChanges = changes(QStringLiteral("Stage"));
        const QList<int> fohChanges = changes(QStringLiteral("FOH"));
        QVERIFY(stageChanges.size() > 20 && fohChanges.size() > 20);
        QVERIFY2(fohChanges.first() < stageChanges.last() &&
                     stageChanges.first() < fohChanges.last(),
                 qPrintable(traffic.mid(0, 10).join(", ")));
    }

    // One device lost part way, and the box its loss shows, leave the
    // other's recall going to its end: nobody presses OK, and the Go ends.
    void aLossOfOneDeviceLeavesTheOtherFinishing() {
        QVERIFY(connect(*stage));
        QVERIFY(connect(*foh));
        const PresetSetting forStage = presetFor(QStringLiteral("127.0.0.1"), random);
        const PresetSetting forFoh = presetFor(QStringLiteral("127.0.0.2"), random);
        const QString scene = sceneFolder(forStage, forFoh);
        sim::Faults drop;
        drop.closeAfterCommands = fohDevice->commandsReceived() + 8;
        fohDevice->setFaults(drop);
        sim::Faults slow;
        slow.acknowledgeDelayMs = 3;
        stageDevice->setFaults(slow);
        // The loss box stays open: the scripted operator never presses OK.
        bool stageRecallingAsTheBoxOpened = false;
        bool stageDoneAsTheBoxOpened = true;
        foh->panel.scriptedPrompts.onMessage = [&](const QString&) {
            stageRecallingAsTheBoxOpened = stage->control.link().inProcedure();
            stageDoneAsTheBoxOpened = stage->control.canUndo();
        };
        QSignalSpy strip(set.get(), &DeviceSet::summaryChanged);

        const SceneGo go = QCoro::waitFor(set->go(scene));

        QCOMPARE(go.devices[0].kind, Kind::Done);
        QCOMPARE(go.devices[1].kind, Kind::NotFinished);
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: did not finish"}));
        QVERIFY(stageRecallingAsTheBoxOpened);
        QVERIFY(!stageDoneAsTheBoxOpened);
        QVERIFY(stage->control.canUndo());
        QCOMPARE(heldBy(*stageDevice), matrixOf(forStage));
        QVERIFY(foh->panel.scriptedPrompts.messages.contains(
            QStringLiteral("Lost connection to Remote\r\nPlease Re-connect")));
        QCOMPARE(set->summary(0).connection, Connection::Connected);
        QCOMPARE(set->summary(1).connection, Connection::Lost);
        QVERIFY(std::any_of(strip.begin(), strip.end(), [](const QVariantList& args) {
            return args.at(0).toInt() == 1 &&
                   args.at(1).value<DeviceSet::Summary>().connection == Connection::Lost;
        }));
        QVERIFY(!foh->control.canUndo());
    }

    // A device not connected, or with no preset in the scene, is skipped and
    // named; nothing reaches it.
    void aDeviceThatCannotTakeItsPresetIsSkippedAndNamed() {
        QVERIFY(connect(*stage));
        const PresetSetting forStage = presetFor(QStringLiteral("127.0.0.1"), random);
        const PresetSetting forFoh = presetFor(QStringLiteral("127.0.0.2"), random);
        SceneGo go = QCoro::waitFor(set->go(sceneFolder(forStage, forFoh)));
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: not connected, skipped"}));
        QCOMPARE(go.devices[1].kind, Kind::NotConnected);
        QCOMPARE(fohDevice->commandsReceived(), 0);

        // A single preset goes to the device whose address it holds.
        QVERIFY(connect(*foh));
        const QString single = folder.filePath(QStringLiteral("FOH only.vsk"));
        QVERIFY(writePreset(single, presetFor(QStringLiteral("127.0.0.2"), random)));
        const int stageLines = stageDevice->commandsReceived();
        go = QCoro::waitFor(set->go(single));
        QCOMPARE(go.scene, QStringLiteral("FOH only"));
        QCOMPARE(go.devices[0].kind, Kind::NoPreset);
        QCOMPARE(go.lines(), (QStringList{"Stage: skipped, no preset for it", "FOH: done"}));
        QCOMPARE(stageDevice->commandsReceived(), stageLines);
    }

    // Each device is told as it fared: one left different (every command
    // answered "OK", its report not holding the preset) is missed, never
    // done; one the scene holds nothing for is neither missed nor done. The
    // headline names each device missed and why; the Go succeeds when it
    // reached every device it was meant for, and one at least.
    void eachDeviceIsToldAsItFared_data() {
        QTest::addColumn<QString>("what"); // what Stage does, or what the scene holds for it
        QTest::addColumn<int>("kind");     // Stage's DeviceGo::Kind
        QTest::addColumn<QString>("line"); // the start of Stage's line
        QTest::addColumn<QString>("headline");
        QTest::addColumn<bool>("succeeded");
        const auto row = [](const char* name, const char* stage, Kind kind, const char* line,
                            const char* headline, bool succeeded) {
            QTest::newRow(name) << QString::fromUtf8(stage) << static_cast<int>(kind)
                                << QString::fromUtf8(line) << QString::fromUtf8(headline)
                                << succeeded;
        };
        row("both done", "", Kind::Done, "Stage: done", "Act 1: done", true);
        row("left different", "stuck", Kind::StillDiffers, "Stage: still differs: 1 difference",
            "Act 1: not on Stage (still differs)", false);
        row("not connected", "down", Kind::NotConnected, "Stage: not connected, skipped",
            "Act 1: not on Stage (not connected)", false);
        row("busy", "busy", Kind::Busy, "Stage: busy, skipped", "Act 1: not on Stage (busy)",
            false);
        row("no preset for it", "none", Kind::NoPreset, "Stage: skipped, no preset for it",
            "Act 1: done", true);
        row("two presets claim it", "two", Kind::BadPreset, "Stage: skipped, 2 presets claim it: ",
            "Act 1: not on Stage (its preset cannot be used)", false);
        row("no preset for any device", "nothing", Kind::NoPreset,
            "Stage: skipped, no preset for it", "Act 1: no preset for any device", false);
    }
    void eachDeviceIsToldAsItFared() {
        QFETCH(QString, what);
        QFETCH(int, kind);
        QFETCH(QString, line);
        QFETCH(QString, headline);
        QFETCH(bool, succeeded);
        if (what != QLatin1String("down"))
            QVERIFY(connect(*stage));
        QVERIFY(connect(*foh));
        constexpr std::size_t Mark = 7;
        PresetSetting forStage = presetFor(QStringLiteral("127.0.0.1"), random);
        forStage.crosspoints[Mark] = 1;
        QVERIFY(!stageDevice->state().crosspoints[Mark]);
        const QString scene = sceneFolder(forStage, presetFor(QStringLiteral("127.0.0.2"), random));
        if (what == QLatin1String("none") || what == QLatin1String("nothing"))
            QVERIFY(QFile::remove(scene + QStringLiteral("/Act 1 - Stage.vsk")));
        if (what == QLatin1String("nothing"))
            QVERIFY(QFile::remove(scene + QStringLiteral("/Act 1 - FOH.vsk")));
        if (what == QLatin1String("two"))
            QVERIFY(writePreset(scene + QStringLiteral("/Act 1 - Stage again.vsk"), forStage));
        sim::Faults stuck;
        stuck.stuckCrosspoints = {static_cast<int>(Mark)};
        if (what == QLatin1String("stuck"))
            stageDevice->setFaults(stuck);
        std::optional<SlotLease> sending;
        if (what == QLatin1String("busy"))
            sending.emplace(stage->control.presetSlot());

        const SceneGo go = QCoro::waitFor(set->go(scene));

        QCOMPARE(static_cast<int>(go.devices[0].kind), kind);
        QVERIFY2(go.lines().first().startsWith(line), qPrintable(go.lines().first()));
        QCOMPARE(go.headline(), headline);
        QCOMPARE(go.succeeded(), succeeded);
        if (what != QLatin1String("nothing"))
            QCOMPARE(go.devices[1].kind, Kind::Done);
        // Stage's own log says what it did, never "done" when it was not.
        const QStringList told = log->lines()
                                     .filter(QStringLiteral("Go \u201cAct 1\u201d: "))
                                     .filter(QStringLiteral("Stage: "));
        const bool started =
            go.devices[0].kind == Kind::Done || go.devices[0].kind == Kind::StillDiffers;
        QCOMPARE(told.size(), started ? 1 : 0);
        if (!told.isEmpty())
            QVERIFY2(told.first().endsWith(line.mid(7)), qPrintable(told.first()));
    }

    // Go keeps a device's protected outputs as every recall does: no route
    // or gain of theirs changes, and nothing gets louder into them.
    void aProtectedOutputKeepsItsSettingThroughGo() {
        QVERIFY(connect(*foh));
        foh->panel.protection.set(3, true);
        const PresetSetting forFoh = presetFor(QStringLiteral("127.0.0.2"), random);
        const MatrixSetting before = heldBy(*fohDevice);
        test::LoudnessWatch watch(before, matrixOf(forFoh), foh->panel.protection);
        QObject::connect(
            fohDevice.get(), &DeviceSimulator::lineReceived, this, [&](const QString& line) {
                watch.look(fohDevice->state().crosspoints, fohDevice->state().gains, line);
            });
        const SceneGo go = QCoro::waitFor(
            set->go(sceneFolder(presetFor(QStringLiteral("127.0.0.1"), random), forFoh)));
        QCOMPARE(go.devices[1].kind, Kind::Done);
        const MatrixSetting after = heldBy(*fohDevice);
        watch.look(fohDevice->state().crosspoints, fohDevice->state().gains, "the end");
        QVERIFY2(watch.breaks().isEmpty(), qPrintable(watch.breaks().join('\n')));
        const int out = gainSelector(Side::Output, 3);
        QCOMPARE(after.gains[static_cast<std::size_t>(out)],
                 before.gains[static_cast<std::size_t>(out)]);
        QVERIFY(after != before);
    }

    // A device with a procedure of its own under way is skipped as busy.
    void aBusyDeviceIsSkipped() {
        QVERIFY(connect(*stage));
        QVERIFY(connect(*foh));
        const QString scene = sceneFolder(presetFor(QStringLiteral("127.0.0.1"), random),
                                          presetFor(QStringLiteral("127.0.0.2"), random));
        const SlotLease sending(foh->control.presetSlot());
        const SceneGo go = QCoro::waitFor(set->go(scene));
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: busy, skipped"}));
    }

    // A load joined in its closing pause by a recall: the load's step waits
    // for the recall to end, and names both; undo takes both back.
    void aRecallJoiningALoadEndsFirst() {
        QVERIFY(connect(*stage));
        const MatrixSetting before = heldBy(*stageDevice);
        LinkTimings timings = Quick;
        timings.loadPauseMs = 200;
        stage->control.link().setTimings(timings);
        const QString load = folder.filePath(QStringLiteral("load.vsk"));
        const QString recall = folder.filePath(QStringLiteral("recall.vsk"));
        QVERIFY(writePreset(load, presetFor(QStringLiteral("127.0.0.1"), random)));
        const PresetSetting recalled = presetFor(QStringLiteral("127.0.0.1"), random);
        QVERIFY(writePreset(recall, recalled));
        stage->panel.scriptedPrompts.answers << load << recall;
        QCoro::Task<> loading = stage->control.loadPreset(PresetAddress::Keep);
        QVERIFY(!loading.isReady());
        // Its closing pause: a File item may join it.
        QTRY_VERIFY(!stage->control.mayStart(DeviceController::Procedure::Recall));
        sim::Faults slow; // a recall longer than the pause
        slow.acknowledgeDelayMs = 4;
        stageDevice->setFaults(slow);
        QCoro::Task<> recalling = stage->control.recallChangesOnly();
        QVERIFY(!recalling.isReady());
        QCOMPARE(stage->control.running(), 2);
        QCoro::waitFor(loading);
        QVERIFY(recalling.isReady());
        QCOMPARE(stage->control.running(), 0);
        QCOMPARE(stage->control.undoText(),
                 QStringLiteral("&Undo Load Preset load.vsk + Recall Changes Only"));
        QCOMPARE(heldBy(*stageDevice), matrixOf(recalled));
        stageDevice->setFaults({});
        QVERIFY(!QCoro::waitFor(stage->control.undo()));
        QCOMPARE(heldBy(*stageDevice), before);
    }

    // A Go across devices while one device answers late: the other's recall
    // goes out whole, and is recorded, while the late device's first answer
    // is still owed. Closing the late device ends its part; the Go ends.
    void aLateDeviceHoldsNoOtherDuringAGo() {
        QVERIFY(connect(*stage));
        QVERIFY(connect(*foh));
        // Its report comes long after "status", and the watchdog waits for it.
        LinkTimings patient = Quick;
        patient.reportSilenceMs = 60000;
        stage->control.link().setTimings(patient);
        sim::Faults late;
        late.reportDelayMs = 30000;
        stageDevice->setFaults(late);
        const PresetSetting forFoh = presetFor(QStringLiteral("127.0.0.2"), random);
        const QString scene = sceneFolder(presetFor(QStringLiteral("127.0.0.1"), random), forFoh);
        traffic.clear();

        QCoro::Task<SceneGo> going = set->go(scene);
        QTRY_VERIFY(foh->control.canUndo());
        QVERIFY(!going.isReady());
        QCOMPARE(traffic.filter(QRegularExpression(QStringLiteral("^Stage "))),
                 QStringList{QStringLiteral("Stage status")});
        QCOMPARE(heldBy(*fohDevice), matrixOf(forFoh));
        const QStringList fohLines = traffic.filter(QRegularExpression(QStringLiteral("^FOH ")));
        QVERIFY(fohLines.size() > 20);
        QCOMPARE(fohLines.last(), QStringLiteral("FOH status"));

        stage->control.closing();
        QTRY_VERIFY(going.isReady());
        const SceneGo go = QCoro::waitFor(going);
        QCOMPARE(go.lines(), (QStringList{"Stage: did not finish", "FOH: done"}));
        QVERIFY(!stage->control.canUndo());
    }

    // The strip's summary of one device through its connection's life.
    void theSummaryFollowsTheConnection() {
        QSignalSpy strip(set.get(), &DeviceSet::summaryChanged);
        QCOMPARE(set->summary(1).connection, Connection::NotConnected);
        QCOMPARE(DeviceSet::connectionText(Connection::NotConnected),
                 QStringLiteral("Not Connected"));
        QVERIFY(connect(*foh));
        QCOMPARE(set->summary(1), (DeviceSet::Summary{Connection::Connected, 0}));
        QVERIFY(!strip.isEmpty());
        QCOMPARE(strip.first().at(1).value<DeviceSet::Summary>().connection,
                 Connection::Connecting);
        QCOMPARE(set->summary(0).connection, Connection::NotConnected);

        // A change the device has not answered yet counts as pending.
        sim::Faults slow;
        slow.acknowledgeDelayMs = 300;
        fohDevice->setFaults(slow);
        foh->panel.setCrosspointValue(5, 1);
        QCOMPARE(set->summary(1).pending, 1);
        QTRY_COMPARE(set->summary(1).pending, 0);

        foh->control.setReconnect(true);
        fohDevice->dropConnections();
        QTRY_COMPARE(set->summary(1).connection, Connection::Reconnecting);
        QTRY_COMPARE(set->summary(1).connection, Connection::Connected);
        // Switched off, its tries stopped: still lost, not merely unconnected.
        fohDevice->stop();
        QTRY_COMPARE(set->summary(1).connection, Connection::Reconnecting);
        foh->control.setReconnect(false);
        QTRY_COMPARE(set->summary(1).connection, Connection::Lost);
        QVERIFY(fohDevice->listen(QHostAddress(QStringLiteral("127.0.0.2")), stageDevice->port()));
        QVERIFY(connect(*foh));
        fohDevice->dropConnections();
        QTRY_COMPARE(set->summary(1).connection, Connection::Lost);
        QCOMPARE(DeviceSet::connectionText(set->summary(1).connection), QStringLiteral("Lost"));
        QVERIFY(connect(*foh));
        QCOMPARE(set->summary(1).connection, Connection::Connected);

        set->rename(1, QStringLiteral("Balcony"));
        QCOMPARE(set->label(1), QStringLiteral("Balcony"));
        QVERIFY(set->remove(0));
        QCOMPARE(set->size(), 1);
        QCOMPARE(set->indexOf(foh->control), 0);
    }

    // The strip's words for a device, as its controller tells them, while
    // its device answers late, falls silent part way through a Go, or
    // restarts empty and is reconnected: what it does, how far a setting
    // on its way has come, and that it differs from its last known setting
    // until restored.
    void theSummaryTellsWhatTheDeviceDoes_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("late answers") << int(LateAnswers);
        QTest::newRow("silent part way") << int(SilentPartWay);
        QTest::newRow("restarts empty") << int(RestartsEmpty);
    }
    void theSummaryTellsWhatTheDeviceDoes() {
        QFETCH(int, fault);
        QVERIFY(connect(*foh));
        QStringList said;
        const QObject listening;
        QObject::connect(set.get(), &DeviceSet::summaryChanged, &listening,
                         [&](int index, const DeviceSet::Summary& summary) {
                             const QString text = DeviceSet::summaryText(summary);
                             if (index == 1 && (said.isEmpty() || said.last() != text))
                                 said << text;
                         });
        const QString scene = sceneFolder(presetFor(QStringLiteral("127.0.0.1"), random),
                                          presetFor(QStringLiteral("127.0.0.2"), random));
        sim::Faults faults;
        faults.acknowledgeDelayMs = 2;
        if (fault == SilentPartWay)
            faults.silentFromCommand = fohDevice->commandsReceived() + 6;
        fohDevice->setFaults(faults);
        if (fault != RestartsEmpty) {
            const SceneGo go = QCoro::waitFor(set->go(scene));
            QCOMPARE(go.devices[1].kind, fault == LateAnswers ? Kind::Done : Kind::NotFinished);
        } else {
            foh->control.setReconnect(true);
            foh->panel.setCrosspointValue(7, 1);
            QTRY_COMPARE(set->summary(1).pending, 0);
            fohDevice->restart(50);
            QTRY_COMPARE_WITH_TIMEOUT(said.last(),
                                      QStringLiteral("Connected, differs from its last known "
                                                     "setting"),
                                      5000);
            QCOMPARE(set->summary(1).differences, 1);
            QVERIFY(said.contains(QStringLiteral("Reconnecting")));
            QCoro::waitFor(foh->control.restoreLastKnown());
            QVERIFY(fohDevice->state().crosspoints[7]);
        }
        QTRY_VERIFY(!foh->control.busy() || !foh->control.link().isConnected());

        // Each loading's progress only goes up, to all of it where it ends.
        static const QRegularExpression loading(
            QStringLiteral("^Connected, loading(, (\\d+) of (\\d+))?(, \\d+ pending)?$"));
        int done = 0;
        int total = 0;
        int loadings = 0;
        bool whole = false;
        for (const QString& text : std::as_const(said)) {
            const auto match = loading.match(text);
            if (!match.hasMatch())
                continue;
            if (match.captured(2).isEmpty()) {
                ++loadings; // a new one: its progress starts again
                done = 0;
                continue;
            }
            QVERIFY2(match.captured(2).toInt() >= done, qPrintable(said.join(u'|')));
            done = match.captured(2).toInt();
            total = match.captured(3).toInt();
            whole = whole || done == total;
        }
        QVERIFY2(loadings >= 1 && total > 0, qPrintable(said.join(u'|')));
        QVERIFY2(said.contains(QStringLiteral("Connected, busy")), qPrintable(said.join(u'|')));
        switch (fault) {
        case LateAnswers:
        case RestartsEmpty:
            QVERIFY2(whole, qPrintable(said.join(u'|')));
            QCOMPARE(said.last(), QStringLiteral("Connected"));
            QCOMPARE(set->summary(1), (DeviceSet::Summary{Connection::Connected}));
            break;
        case SilentPartWay:
            QVERIFY2(done > 0 && done < total, qPrintable(said.join(u'|')));
            // The change it never answered still shows as not confirmed.
            QVERIFY2(QRegularExpression(QStringLiteral("^Lost(, 1 pending)?$"))
                         .match(said.last())
                         .hasMatch(),
                     qPrintable(said.join(u'|')));
            QCOMPARE(set->summary(1).activity, DeviceSet::Activity::Idle);
            break;
        }
    }

    // Every line of a panel of several devices names its device; one
    // device without a name writes the lines it always has.
    void eachLogLineNamesItsDevice() {
        const auto linesSince = [this](qsizetype from) {
            QStringList after = log->lines().mid(from);
            for (QString& line : after)
                line = line.mid(24); // after the stamp
            return after;
        };
        QVERIFY(connect(*stage));
        QVERIFY(connect(*foh));
        // The link writes what it sent a moment later.
        const auto sentAckon = [&](const QString& name) {
            return !linesSince(0)
                        .filter(QStringLiteral("%1: panel: sent ackon").arg(name))
                        .isEmpty();
        };
        QTRY_VERIFY(sentAckon(QStringLiteral("Stage")) && sentAckon(QStringLiteral("FOH")));
        const QStringList lines = linesSince(0);
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^(Stage|FOH): "))), lines);

        // Alone and unnamed: as a panel of one device always was; beside an
        // unnamed other, each by its address.
        QVERIFY(set->remove(1));
        set->rename(0, QString());
        qsizetype from = log->lines().size();
        stage->control.setReconnect(true);
        QCOMPARE(linesSince(from),
                 QStringList{QStringLiteral("window: Reconnect Automatically on")});
        set->add(foh->control, QString(), QStringLiteral("127.0.0.2"));
        from = log->lines().size();
        stage->control.setReconnect(false);
        foh->control.setReconnect(true);
        QCOMPARE(linesSince(from),
                 (QStringList{QStringLiteral("127.0.0.1: window: Reconnect Automatically off"),
                              QStringLiteral("127.0.0.2: window: Reconnect Automatically on")}));
    }

    // However FOH's address is spelt, Stage's device at 127.0.0.1 is one
    // device: FOH's Connect is refused by name and nothing reaches it twice;
    // an address that is no device's is refused with its reason.
    void oneDeviceIsDrivenFromOnePage_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        const QString taken = QStringLiteral("Not connected: %1 is the device Stage of this panel");
        QTest::newRow("short form") << "127.1" << taken.arg("127.0.0.1");
        QTest::newRow("leading zero") << "127.0.0.01" << taken.arg("127.0.0.1");
        QTest::newRow("one number") << "2130706433" << taken.arg("127.0.0.1");
        QTest::newRow("IPv4 as IPv6") << "::ffff:127.0.0.1" << taken.arg("127.0.0.1");
        QTest::newRow("host name") << "localhost" << taken.arg("localhost (127.0.0.1)");
        QTest::newRow("host name in capitals") << "LOCALHOST" << taken.arg("localhost (127.0.0.1)");
        QTest::newRow("broadcast") << "255.255.255.255"
                                   << "Not connected: 255.255.255.255 is the broadcast address, no "
                                      "device's";
        QTest::newRow("every address") << "0.0.0.0"
                                       << "Not connected: 0.0.0.0 is the unspecified address, "
                                          "every address of this computer, no device's";
        QTest::newRow("five numbers") << "1.2.3.4.5"
                                      << "Not connected: \u201c1.2.3.4.5\u201d is not an address: "
                                         "an IPv4 address has 4 numbers at most";
        QTest::newRow("too large") << "999.1.1.1"
                                   << "Not connected: \u201c999.1.1.1\u201d is not an address: 999 "
                                      "is more than 255";
        QTest::newRow("empty part") << "x..y"
                                    << "Not connected: \u201cx..y\u201d is not an address: a host "
                                       "name has no empty part";
    }
    void oneDeviceIsDrivenFromOnePage() {
        QFETCH(QString, typed);
        QFETCH(QString, note);
        QVERIFY(connect(*stage));
        traffic.clear();
        foh->panel.host = typed;
        QCoro::waitFor(foh->control.connectToDevice());
        QCOMPARE(foh->panel.notes.filter(QStringLiteral("Not connected")), QStringList{note});
        QVERIFY(!foh->control.link().connecting());
        QVERIFY(!foh->control.link().isConnected());
        QVERIFY(!foh->control.link().device());
        QVERIFY2(traffic.isEmpty(), qPrintable(traffic.join(u'\n')));
        QVERIFY(stage->control.link().isConnected());
    }

    // What is kept for a device is kept for it however its address is
    // spelt: protected at 127.0.0.1, it is protected when reached as
    // localhost, and a route into it is kept from the device.
    void protectionsFollowTheDevice() {
        stage->control.toggleProtection(1);
        set->remove(1);
        stageDevice->state().crosspoints[crosspointIndex(3, 1)] = true; // D3 feeds D1
        stage->panel.host = QStringLiteral("localhost");
        QVERIFY(connect(*stage));
        QCOMPARE(stage->control.link().device()->label(), std::string("localhost (127.0.0.1)"));
        QVERIFY(stage->control.protectedOutputs().contains(1));
        QVERIFY(stage->control.protectionGate().check("D 2>D 1On\r\n", {}).has_value());
        traffic.clear();
        // A click meets the device's gate, its own words said.
        stage->panel.setCrosspointValue(crosspointIndex(2, 1), 1);
        QCOMPARE(stage->panel.notes.last(),
                 QStringLiteral("Output D1 is protected: nothing was sent."));
        QCOMPARE(stage->panel.crosspointValue(crosspointIndex(2, 1)), 0);
        stage->panel.setGainEntry(gainSelector(Side::Input, 3), 6);
        QCOMPARE(stage->panel.notes.last(),
                 QStringLiteral("Input D3 feeds Output D1, which is protected: nothing was sent."));
        QCOMPARE(stage->panel.gainEntry(gainSelector(Side::Input, 3)), NeutralGainEntry);
        // A command that would go around the controls meets the same gate.
        QVERIFY(!stage->control.link().send("D 2>D 1On\r\n"));
        QVERIFY(stage->control.link().send("D 2>D 2On\r\n"));
        QTRY_COMPARE(traffic, QStringList{"Stage D 2>D 2On"});
        QVERIFY(log->lines().join(u'\n').contains(QLatin1String("not sent D 2>D 1On: output D1 is "
                                                                "protected")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSet)
#include "tst_device_set.moc"
