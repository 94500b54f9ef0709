#include "control/device_controller.h"
#include "control/device_set.h"
#include "link/procedure_stacks.h"
#include "presets/preset_diff.h"
#include "presets/preset_file.h"
#include "settings/panel_settings.h"
#include "sim/device_simulator.h"
#include "support/linked_panel.h"
#include "support/loudness_watch.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <random>

using namespace veskar;
using sim::DeviceSimulator;
using Kind = DeviceGo::Kind;
using Connection = DeviceSet::Connection;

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
        QCOMPARE(ProcedureStacks::alive(), 0);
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

        const SceneGo go = set->go(sceneFolder(forStage, forFoh));

        QCOMPARE(go.scene, QStringLiteral("Act 1"));
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: done"}));
        QVERIFY(go.allDone());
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
    // other's recall going to its end.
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
        // The loss box runs its own event loop, as the real one does, until
        // the other device's recall has ended.
        bool stageRecallingAsTheBoxOpened = false;
        bool stageEndedUnderTheBox = false;
        foh->panel.scriptedPrompts.onMessage = [&](const QString&) {
            stageRecallingAsTheBoxOpened = stage->control.link().inProcedure();
            QEventLoop box;
            QObject::connect(&stage->control, &DeviceController::stepRecorded, &box,
                             &QEventLoop::quit);
            QTimer::singleShot(5000, &box, &QEventLoop::quit);
            box.exec();
            stageEndedUnderTheBox = stage->control.canUndo();
        };
        QSignalSpy strip(set.get(), &DeviceSet::summaryChanged);

        const SceneGo go = set->go(scene);

        QCOMPARE(go.devices[0].kind, Kind::Done);
        QCOMPARE(go.devices[1].kind, Kind::NotFinished);
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: did not finish"}));
        QVERIFY(stageRecallingAsTheBoxOpened);
        QVERIFY(stageEndedUnderTheBox);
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
        SceneGo go = set->go(sceneFolder(forStage, forFoh));
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: not connected, skipped"}));
        QCOMPARE(go.devices[1].kind, Kind::NotConnected);
        QCOMPARE(fohDevice->commandsReceived(), 0);

        // A single preset goes to the device whose address it holds.
        QVERIFY(connect(*foh));
        const QString single = folder.filePath(QStringLiteral("FOH only.vsk"));
        QVERIFY(writePreset(single, presetFor(QStringLiteral("127.0.0.2"), random)));
        const int stageLines = stageDevice->commandsReceived();
        go = set->go(single);
        QCOMPARE(go.scene, QStringLiteral("FOH only"));
        QCOMPARE(go.devices[0].kind, Kind::NoPreset);
        QCOMPARE(go.lines(), (QStringList{"Stage: skipped, no preset for it", "FOH: done"}));
        QCOMPARE(stageDevice->commandsReceived(), stageLines);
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
        const SceneGo go =
            set->go(sceneFolder(presetFor(QStringLiteral("127.0.0.1"), random), forFoh));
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
        const SceneGo go = set->go(scene);
        QCOMPARE(go.lines(), (QStringList{"Stage: done", "FOH: busy, skipped"}));
    }

    // A load run on a stack of its own, joined in its closing pause by a
    // recall run on the main stack: the load waits for the recall to end, as
    // when the recall ran inside its wait, and its step names both.
    void aRecallJoiningALoadOnItsStackEndsFirst() {
        QVERIFY(connect(*stage));
        LinkTimings timings = Quick;
        timings.loadPauseMs = 200;
        stage->control.link().setTimings(timings);
        const QString load = folder.filePath(QStringLiteral("load.vsk"));
        const QString recall = folder.filePath(QStringLiteral("recall.vsk"));
        QVERIFY(writePreset(load, presetFor(QStringLiteral("127.0.0.1"), random)));
        const PresetSetting recalled = presetFor(QStringLiteral("127.0.0.1"), random);
        QVERIFY(writePreset(recall, recalled));
        stage->panel.scriptedPrompts.answers << load << recall;
        bool loaded = false;
        ProcedureStacks::start([&] {
            stage->control.loadPreset(PresetAddress::Keep);
            loaded = true;
        });
        // Its closing pause: a File item may join it.
        QTRY_VERIFY(!stage->control.mayStart(DeviceController::Procedure::Recall));
        sim::Faults slow; // a recall longer than the pause
        slow.acknowledgeDelayMs = 4;
        stageDevice->setFaults(slow);
        stage->control.recallChangesOnly();
        QVERIFY(!loaded);
        QTRY_VERIFY(loaded);
        QCOMPARE(stage->control.undoText(),
                 QStringLiteral("&Undo Load Preset load.vsk + Recall Changes Only"));
        QCOMPARE(heldBy(*stageDevice), matrixOf(recalled));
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
};

QTEST_GUILESS_MAIN(TestDeviceSet)
#include "tst_device_set.moc"
