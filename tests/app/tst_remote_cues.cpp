#include "app/remote_bridge.h"
#include "presets/save_preset.h"
#include "remote/feedback.h"
#include "remote/osc_dispatch.h"
#include "remote/remote_command.h"
#include "support/osc_controller.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

using namespace veskar;
using namespace veskar::remote;
using test::PanelFixture;

namespace {

const QStringList Names{QStringLiteral("FOH"), QStringLiteral("Stage"), QStringLiteral("Monitors")};
const QStringList Addresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                            QStringLiteral("127.0.0.3")};
// The crosspoint each device's preset switches on, and no other's does.
constexpr std::array<std::size_t, 3> Marks{5, 7, 9};

} // namespace

// Cues across three devices played from a remote controller: FOH, the first,
// on 127.0.0.1, Stage on 127.0.0.2 and Monitors on 127.0.0.3, one port, each
// a simulator of its own. Whatever one device does, the others play the cue,
// and every device's part is told as it is.
class TestRemoteCues : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;
    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<sim::DeviceSimulator> stage;
    std::unique_ptr<sim::DeviceSimulator> monitors;
    std::unique_ptr<QTemporaryDir> scenes;
    std::optional<SceneGo> ended;
    quint16 port = 0;

    VESKAR24form& window() { return *f->window; }
    sim::DeviceSimulator& device(int n) { return n == 0 ? f->device : n == 1 ? *stage : *monitors; }

    bool threeDevices() {
        if (!f->connectAndLoad())
            return false;
        VESKAR24form& w = window();
        stage = sim::DeviceSimulator::onLoopback({}, QHostAddress(Addresses[1]), f->device.port());
        monitors =
            sim::DeviceSimulator::onLoopback({}, QHostAddress(Addresses[2]), f->device.port());
        if (!stage || !monitors)
            return false;
        if (!w.addDevice({Addresses[1], Names[1]}, Names[0]).isEmpty() ||
            !w.addDevice({Addresses[2], Names[2]}).isEmpty())
            return false;
        for (int n = 1; n < 3; ++n) {
            w.controller(n).link().setTimings(f->timings);
            w.page(n).txtPort->setText(QString::number(f->device.port()));
            w.page(n).cmdConnect->click();
        }
        if (!QTest::qWaitFor(
                [&] { return w.controller(1).reported() && w.controller(2).reported(); }, 5000))
            return false;
        if (!w.remote().apply({true, 0, false}).isEmpty())
            return false;
        port = w.remote().port();
        connect(&w.devices(), &DeviceSet::goEnded, this,
                [this](const SceneGo& outcome) { ended = outcome; });
        return true;
    }

    // Scene "Act 1": a preset for each device in `devices`, each as its page
    // shows it but for its mark.
    void writeScene(const QList<int>& devices) {
        scenes = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(scenes->path()).mkdir(QStringLiteral("Act 1")));
        for (const int n : devices) {
            PresetSetting preset = settingOnPanel(window().page(n));
            preset.host = Addresses[n];
            preset.crosspoints[Marks[static_cast<std::size_t>(n)]] = 1;
            test::writePreset(*scenes, QStringLiteral("Act 1/%1.vsk").arg(Names[n]), preset);
        }
        window().openScenesForRun(scenes->path());
        window().controller(0).scenes().select(0);
    }

    bool holdsItsMark(int n) {
        return device(n).state().crosspoints[Marks[static_cast<std::size_t>(n)]];
    }

    QString noteHeadline() { return window().page().lastNote().section(u'\n', 0, 0); }

    bool logged(const QString& text) {
        const QStringList& lines = window().eventLog().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString& line) { return line.contains(text); });
    }

    // A subscriber that has heard the whole state.
    bool subscribe(test::OscController& subscriber) {
        subscriber.send(port, QStringLiteral("/veskar24/subscribe"));
        const bool heard = QTest::qWaitFor(
            [&] { return subscriber.hasHeard(connectedFeedback(true, "Monitors")); }, 3000);
        subscriber.forget();
        return heard;
    }

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() {
        test::TemporarySettings::clear();
        ended.reset();
        f = std::make_unique<PanelFixture>();
        QVERIFY(threeDevices());
    }
    void cleanup() {
        f.reset();
        stage.reset();
        monitors.reset();
        scenes.reset();
    }

    // A remote Go or recall with one device down, busy or trying to
    // reconnect: every other device plays the cue; the one left out is
    // named with its reason to the sender, on the note and in the log, and
    // subscribers hear each device that holds the scene, never the scene
    // as a whole.
    void aRemoteCuePlaysWhateverOneDeviceDoes_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("how"); // "down", "reconnecting", "busy"
        QTest::addColumn<QString>("reason");
        const QString go = QStringLiteral("/veskar24/scene/go");
        const QString recall = QStringLiteral("/veskar24/scene/recall");
        QTest::newRow("go, FOH down") << go << 0 << "down" << reason::NotConnected;
        QTest::newRow("go, Stage down") << go << 1 << "down" << reason::NotConnected;
        QTest::newRow("go, Monitors down") << go << 2 << "down" << reason::NotConnected;
        QTest::newRow("recall, FOH down") << recall << 0 << "down" << reason::NotConnected;
        QTest::newRow("recall, Monitors down") << recall << 2 << "down" << reason::NotConnected;
        QTest::newRow("go, FOH reconnecting") << go << 0 << "reconnecting" << reason::NotConnected;
        QTest::newRow("go, FOH busy") << go << 0 << "busy" << reason::Busy;
        QTest::newRow("recall, Stage busy") << recall << 1 << "busy" << reason::Busy;
    }
    void aRemoteCuePlaysWhateverOneDeviceDoes() {
        QFETCH(QString, address);
        QFETCH(int, left);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        VESKAR24form& w = window();
        writeScene({0, 1, 2});
        test::OscController subscriber;
        QVERIFY(subscribe(subscriber));
        std::optional<SlotLease> sending;
        if (how == QLatin1String("busy")) {
            sending.emplace(w.controller(left).presetSlot());
        } else {
            if (how == QLatin1String("reconnecting"))
                w.controller(left).setReconnect(true);
            device(left).stop();
            QTRY_VERIFY(!w.controller(left).acceptsChanges());
        }
        for (int n = 0; n < 3; ++n)
            device(n).clearReceived();

        test::OscController sender;
        OscMessage cue{address.toStdString(), {}};
        if (address.endsWith(QLatin1String("recall")))
            cue.args.push_back(OscArgument::string("Act 1"));
        sender.send(port, cue);
        QTRY_VERIFY(ended.has_value());

        for (int n = 0; n < 3; ++n) {
            if (n == left) {
                QVERIFY(!holdsItsMark(n));
                QCOMPARE(device(n).received(), QStringList());
            } else {
                QVERIFY2(holdsItsMark(n), qPrintable(Names[n]));
                QVERIFY(w.controller(n).canUndo());
            }
        }
        const std::string named =
            address.toStdString().insert(AddressPrefix.size(), Names[left].toStdString() + '/');
        QTRY_COMPARE(sender.heard(),
                     std::vector<OscMessage>{errorReply(named, reason.toStdString())});
        for (int n = 0; n < 3; ++n)
            QCOMPARE(subscriber.hasHeard(sceneFeedback("Act 1", Names[n].toStdString())),
                     n != left);
        QVERIFY(!subscriber.hasHeard(sceneFeedback("Act 1")));
        QCOMPARE(noteHeadline(), QStringLiteral("Act 1: not on %1 (%2)").arg(Names[left], reason));
        QVERIFY(
            logged(QStringLiteral("refused %1: %2").arg(QString::fromStdString(named), reason)));
        QVERIFY(logged(QStringLiteral("Scene Go")) || logged(QStringLiteral("Scene Recall Act 1")));
    }

    // A scene that holds presets for two of the three devices is a success
    // for those two: recalled, answered with no error, told per device and
    // as a whole; the third is left alone.
    void aSceneForSomeDevicesIsDoneForThem() {
        writeScene({0, 2});
        test::OscController subscriber;
        QVERIFY(subscribe(subscriber));
        for (int n = 0; n < 3; ++n)
            device(n).clearReceived();
        test::OscController sender;
        sender.send(port, OscMessage{"/veskar24/scene/recall", {OscArgument::string("Act 1")}});
        QTRY_VERIFY(ended.has_value());
        QVERIFY(ended->succeeded());
        QVERIFY(holdsItsMark(0) && holdsItsMark(2));
        QCOMPARE(stage->received(), QStringList());
        QTRY_VERIFY(subscriber.hasHeard(sceneFeedback("Act 1")));
        const std::vector<OscMessage> told{sceneFeedback("Act 1", "FOH"),
                                           sceneFeedback("Act 1", "Monitors"),
                                           sceneFeedback("Act 1")};
        std::vector<OscMessage> scenesHeard;
        for (const OscMessage& m : subscriber.heard())
            if (m.address.ends_with("/scene"))
                scenesHeard.push_back(m);
        QCOMPARE(scenesHeard, told);
        test::expectQuiet(100);
        QVERIFY(sender.heard().empty());
        QCOMPARE(noteHeadline(), QStringLiteral("Act 1: done"));
    }

    // A device that answers "OK" to every command and keeps a route as it
    // was is left different: a failure of that device in the sender's
    // answer, the note, its log and the subscribers' feedback; never done.
    void aDeviceLeftDifferentIsNotDone_data() {
        QTest::addColumn<bool>("fromWindow");
        QTest::newRow("remote Go") << false;
        QTest::newRow("the window's Go") << true;
    }
    void aDeviceLeftDifferentIsNotDone() {
        QFETCH(bool, fromWindow);
        VESKAR24form& w = window();
        writeScene({0, 1, 2});
        sim::Faults stuck;
        stuck.stuckCrosspoints = {static_cast<int>(Marks[1])};
        stage->setFaults(stuck);
        test::OscController subscriber;
        QVERIFY(subscribe(subscriber));
        test::OscController sender;
        if (fromWindow) {
            const std::optional<QString> why = QCoro::waitFor(w.sceneGo(Actor::window()));
            QVERIFY(why.has_value());
        } else {
            sender.send(port, QStringLiteral("/veskar24/scene/go"));
        }
        QTRY_VERIFY(ended.has_value());
        QCOMPARE(ended->devices[1].kind, DeviceGo::Kind::StillDiffers);
        QVERIFY(!ended->succeeded());
        QVERIFY(holdsItsMark(0) && holdsItsMark(2) && !holdsItsMark(1));
        // Its one change was answered and never held: no step to undo.
        QVERIFY(!w.controller(1).canUndo());
        QCOMPARE(noteHeadline(), QStringLiteral("Act 1: not on Stage (still differs)"));
        const QString who =
            fromWindow ? QStringLiteral("window:") : QStringLiteral("remote: ") + sender.address();
        QVERIFY(logged(QStringLiteral("Stage: %1 Go \u201cAct 1\u201d: still differs: 1 difference")
                           .arg(who)));
        QVERIFY(!logged(QStringLiteral("Stage: %1 Go \u201cAct 1\u201d: done").arg(who)));
        if (!fromWindow)
            QTRY_COMPARE(sender.heard(), std::vector<OscMessage>{errorReply(
                                             "/veskar24/Stage/scene/go", reason::StillDiffers)});
        QTRY_VERIFY(subscriber.hasHeard(sceneFeedback("Act 1", "Monitors")));
        QVERIFY(subscriber.hasHeard(sceneFeedback("Act 1", "FOH")));
        QVERIFY(!subscriber.hasHeard(sceneFeedback("Act 1", "Stage")));
        QVERIFY(!subscriber.hasHeard(sceneFeedback("Act 1")));
    }
};

QTEST_MAIN(TestRemoteCues)
#include "tst_remote_cues.moc"
