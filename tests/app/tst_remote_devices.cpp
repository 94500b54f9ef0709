#include "app/remote_bridge.h"
#include "presets/protection_store.h"
#include "presets/save_preset.h"
#include "remote/feedback.h"
#include "remote/remote_command.h"
#include "support/osc_controller.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"
#include "support/timing_allowance.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace veskar;
using namespace veskar::remote;
using test::PanelFixture;

namespace {

OscMessage namedRoute(const std::string& device, const char* input, const char* output, int on) {
    const std::string at = device.empty() ? std::string() : "/" + device;
    return {"/veskar24" + at + "/route",
            {OscArgument::string(input), OscArgument::string(output), OscArgument::integer(on)}};
}

} // namespace

// Remote control of two devices in one window, on one port: FOH, the first,
// on 127.0.0.1, and Stage on 127.0.0.2, each a simulator of its own.
class TestRemoteDevices : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;
    std::unique_ptr<PanelFixture> f;
    std::unique_ptr<sim::DeviceSimulator> stage;
    quint16 port = 0;

    VESKAR24form& window() { return *f->window; }

    // FOH connected, Stage added beside it and connected, remote control on.
    bool twoDevices() {
        if (!f->connectAndLoad())
            return false;
        stage = sim::DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                                 f->device.port());
        if (!stage)
            return false;
        VESKAR24form& w = window();
        if (!w.addDevice({QStringLiteral("127.0.0.2"), QStringLiteral("Stage")},
                         QStringLiteral("FOH"))
                 .isEmpty())
            return false;
        w.page(1).txtPort->setText(QString::number(stage->port()));
        w.page(1).cmdConnect->click();
        if (!QTest::qWaitFor([&] { return w.controller(1).reported(); }, 3000))
            return false;
        if (!w.remote().apply({true, 0, false}).isEmpty())
            return false;
        port = w.remote().port();
        f->device.clearReceived();
        stage->clearReceived();
        return true;
    }

    // Every change on both devices answered.
    bool settled() {
        return QTest::qWaitFor([&] {
            return !window().controller(0).link().pending().anyPending() &&
                   !window().controller(1).link().pending().anyPending();
        });
    }

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() {
        test::TemporarySettings::clear();
        f = std::make_unique<PanelFixture>();
        QVERIFY(twoDevices());
    }
    void cleanup() {
        f.reset();
        stage.reset();
    }

    // An address with a name acts on that device alone, one without a name
    // on the first; a name no device has is refused and changes nothing.
    void eachAddressActsOnItsDevice_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("reaches"); // 0: FOH, 1: Stage, -1: neither
        QTest::newRow("no name: the first") << "" << 0;
        QTest::newRow("the first by name") << "FOH" << 0;
        QTest::newRow("the second") << "Stage" << 1;
        QTest::newRow("a name in another case") << "sTAGE" << 1;
        QTest::newRow("a name no device has") << "Balcony" << -1;
    }

    void eachAddressActsOnItsDevice() {
        QFETCH(QString, device);
        QFETCH(int, reaches);
        test::OscController controller;
        const OscMessage message = namedRoute(device.toStdString(), "d12", "a3", 1);
        controller.send(port, message);
        const QStringList sent{QStringLiteral("D 12>A 3On")};
        if (reaches < 0) {
            QTRY_VERIFY(controller.hasHeard(errorReply(message.address, reason::UnknownDevice)));
        } else {
            sim::DeviceSimulator& target = reaches == 0 ? f->device : *stage;
            QTRY_COMPARE(target.received(), sent);
            QVERIFY(settled());
            QVERIFY(window().controller(reaches).canUndo());
        }
        // A change on one device never reaches the other.
        for (int n = 0; n < 2; ++n) {
            if (n == reaches)
                continue;
            QCOMPARE((n == 0 ? f->device : *stage).received(), QStringList());
            QVERIFY(!window().controller(n).canUndo());
        }
    }

    // Each device's commands are checked against its own controller: a
    // protected output or a device not connected refuses there alone.
    void eachDeviceChecksItsOwnRules() {
        VESKAR24form& w = window();
        w.showDevice(1);
        w.toggleProtection(19); // Stage's output A3
        test::OscController controller;
        const OscMessage onStage = namedRoute("Stage", "d12", "a3", 1);
        controller.send(port, onStage);
        QTRY_VERIFY(controller.hasHeard(errorReply(onStage.address, reason::Protected)));
        // The panel's line, not the first device's: the address names Stage.
        const QString refusal =
            QStringLiteral("remote: %1 refused /veskar24/Stage/route: protected output")
                .arg(controller.address());
        QTRY_VERIFY(std::any_of(w.eventLog().lines().begin(), w.eventLog().lines().end(),
                                [&](const QString& line) { return line.mid(24) == refusal; }));
        controller.send(port, namedRoute("", "d12", "a3", 1));
        QTRY_COMPARE(f->device.received(), QStringList{"D 12>A 3On"});

        stage->stop();
        QTRY_VERIFY(!w.controller(1).acceptsChanges());
        const OscMessage lost = namedRoute("Stage", "d1", "d1", 1);
        controller.send(port, lost);
        QTRY_VERIFY(controller.hasHeard(errorReply(lost.address, reason::NotConnected)));
        controller.send(port, namedRoute("FOH", "d1", "d1", 1));
        QTRY_VERIFY(f->device.received().contains(QStringLiteral("D 1>D 1On")));
        QCOMPARE(stage->received(), QStringList());
    }

    // Undo takes back the last step of the device it names.
    void undoActsOnItsDevice() {
        test::OscController controller;
        controller.send(port, namedRoute("Stage", "d12", "a3", 1));
        controller.send(port, namedRoute("", "d1", "d1", 1));
        QTRY_COMPARE(stage->received(), QStringList{"D 12>A 3On"});
        QTRY_COMPARE(f->device.received(), QStringList{"D 1>D 1On"});
        QVERIFY(settled());
        stage->clearReceived();
        f->device.clearReceived();

        controller.send(port, QStringLiteral("/veskar24/Stage/undo"));
        QTRY_VERIFY(stage->received().contains(QStringLiteral("D 12>A 3Off")));
        QTRY_VERIFY(!window().controller(1).canUndo());
        QVERIFY(window().controller(0).canUndo());
        QVERIFY(!f->device.received().contains(QStringLiteral("D 1>D 1Off")));

        controller.send(port, QStringLiteral("/veskar24/undo"));
        QTRY_VERIFY(f->device.received().contains(QStringLiteral("D 1>D 1Off")));
        QTRY_VERIFY(!window().controller(0).canUndo());
        controller.send(port, QStringLiteral("/veskar24/Stage/undo"));
        QTRY_VERIFY(controller.hasHeard(errorReply("/veskar24/Stage/undo", reason::NothingToUndo)));
    }

    // Feedback names its device: on subscribing, each device's state once
    // (the first's without a name); then the first's changes go out without
    // a name and under its name, the second's under its name only; the log
    // line of a remote change names its device and its sender.
    void feedbackAndLogNameTheDevice() {
        test::OscController subscriber;
        subscriber.send(port, QStringLiteral("/veskar24/subscribe"));
        const auto count = [&](const std::string& address) {
            const auto& heard = subscriber.heard();
            return std::count_if(heard.begin(), heard.end(),
                                 [&](const OscMessage& m) { return m.address == address; });
        };
        // Stage's state goes last: once all its gains are there, all is.
        QTRY_COMPARE(count("/veskar24/Stage/gain/output"), 24);
        test::expectQuiet(100);
        QCOMPARE(count("/veskar24/connected"), 1);
        QCOMPARE(count("/veskar24/Stage/connected"), 1);
        QCOMPARE(count("/veskar24/gain/output"), 24);
        QCOMPARE(count("/veskar24/FOH/connected"), 0);
        QCOMPARE(count("/veskar24/FOH/gain/output"), 0);
        QCOMPARE(count("/veskar24/Stage/gain/input"), 24);
        subscriber.forget();

        test::OscController sender;
        sender.send(port, namedRoute("Stage", "d12", "a3", 1));
        QTRY_VERIFY(subscriber.hasHeard(namedRoute("Stage", "d12", "a3", 1)));
        QVERIFY(!subscriber.hasHeard(namedRoute("", "d12", "a3", 1)));
        QVERIFY(!subscriber.hasHeard(namedRoute("FOH", "d12", "a3", 1)));
        sender.send(port, namedRoute("", "d2", "a3", 1));
        QTRY_VERIFY(subscriber.hasHeard(namedRoute("", "d2", "a3", 1)));
        QTRY_VERIFY(subscriber.hasHeard(namedRoute("FOH", "d2", "a3", 1)));
        QVERIFY(!subscriber.hasHeard(namedRoute("Stage", "d2", "a3", 1)));

        const QString line =
            QStringLiteral("Stage: remote: %1 Input D12 to Output A3 on").arg(sender.address());
        QTRY_VERIFY(!window().eventLog().lines().filter(line).isEmpty());
    }

    // A scene over OSC is the window's: a folder recalls each device's
    // preset at once.
    void aSceneRecallsEveryDevice() {
        QTemporaryDir scenes;
        QVERIFY(QDir(scenes.path()).mkdir(QStringLiteral("Act 1")));
        PresetSetting foh = settingOnPanel(window().page(0));
        foh.host = QStringLiteral("127.0.0.1");
        foh.crosspoints[5] = 1;
        PresetSetting onStage = settingOnPanel(window().page(1));
        onStage.host = QStringLiteral("127.0.0.2");
        onStage.crosspoints[7] = 1;
        test::writePreset(scenes, QStringLiteral("Act 1/front.vsk"), foh);
        test::writePreset(scenes, QStringLiteral("Act 1/stage.vsk"), onStage);
        window().openScenesForRun(scenes.path());
        test::OscController controller;
        controller.send(port, QStringLiteral("/veskar24/subscribe"));
        QTRY_VERIFY(controller.hasHeard(connectedFeedback(true, "Stage")));
        const auto recall = [](const char* scene) {
            return OscMessage{"/veskar24/scene/recall", {OscArgument::string(scene)}};
        };
        controller.send(port, recall("Act"));
        QTRY_VERIFY(
            controller.hasHeard(errorReply("/veskar24/scene/recall", reason::UnknownScene)));
        controller.send(port, recall("Act 1"));
        QTRY_VERIFY(f->device.state().crosspoints[5] && stage->state().crosspoints[7]);
        QVERIFY(!f->device.state().crosspoints[7]);
        QVERIFY(!stage->state().crosspoints[5]);
        QVERIFY(window().controller(0).canUndo() && window().controller(1).canUndo());
        QTRY_VERIFY(controller.hasHeard(sceneFeedback("Act 1")));
    }

    // Whatever a remote Go waits for on one device, remote control reads
    // every datagram as it comes: a route for the other device gets there at
    // once, and 16 senders subscribing and unsubscribing as fast as they can
    // hold up neither device. Stage's commands keep to its answer time and
    // the Go ends done.
    void aRemoteGoHoldsNothingUp() {
        constexpr int AnswerMs = 150;
        sim::Faults slow;
        slow.acknowledgeDelayMs = AnswerMs;
        stage->setFaults(slow);
        QTemporaryDir scenes;
        QVERIFY(QDir(scenes.path()).mkdir(QStringLiteral("Act 1")));
        PresetSetting foh = settingOnPanel(window().page(0)); // as it is: nothing to send
        foh.host = QStringLiteral("127.0.0.1");
        PresetSetting onStage = settingOnPanel(window().page(1));
        onStage.host = QStringLiteral("127.0.0.2");
        for (int k = 0; k < 8; ++k)
            onStage.crosspoints[static_cast<std::size_t>(k)] = 1;
        test::writePreset(scenes, QStringLiteral("Act 1/front.vsk"), foh);
        test::writePreset(scenes, QStringLiteral("Act 1/stage.vsk"), onStage);
        window().openScenesForRun(scenes.path());
        std::optional<SceneGo> ended;
        connect(&window().devices(), &DeviceSet::goEnded, this,
                [&ended](const SceneGo& outcome) { ended = outcome; });
        test::OscController controller;
        controller.send(port, OscMessage{"/veskar24/scene/recall", {OscArgument::string("Act 1")}});
        QTRY_VERIFY(!stage->received().isEmpty());

        std::atomic<bool> flooding{true};
        std::atomic<int> sent{0};
        std::thread flood([this, &flooding, &sent] {
            std::vector<std::unique_ptr<test::OscController>> senders;
            for (std::size_t n = 0; n < RemoteControl::SubscriberLimit; ++n)
                senders.push_back(std::make_unique<test::OscController>());
            const OscMessage subscribe{"/veskar24/subscribe", {}};
            const OscMessage unsubscribe{"/veskar24/unsubscribe", {}};
            while (flooding) {
                for (const auto& sender : senders) {
                    sender->send(port, subscribe);
                    sender->send(port, unsubscribe);
                    sent += 2;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY(!window().controller(0).busy()); // FOH's part ended at once
        controller.send(port, namedRoute("FOH", "d1", "d1", 1));
        const bool routed = QTest::qWaitFor(
            [&] { return f->device.received().contains(QStringLiteral("D 1>D 1On")); }, 3000);
        const qint64 routeMs = clock.elapsed();
        const bool stageStillGoing = window().controller(1).busy();
        // The longest time Stage waited for its next command.
        qint64 last = clock.elapsed();
        qint64 longest = 0;
        qsizetype seen = stage->received().size();
        const bool done = QTest::qWaitFor(
            [&] {
                if (stage->received().size() != seen) {
                    seen = stage->received().size();
                    longest = std::max(longest, clock.elapsed() - last);
                    last = clock.elapsed();
                }
                return ended.has_value();
            },
            10000);
        flooding = false;
        flood.join();
        QVERIFY(routed);
        QVERIFY2(routeMs < 500, qPrintable(QString::number(routeMs)));
        QVERIFY(stageStillGoing);
        QVERIFY(done);
        QVERIFY(ended->succeeded());
        QVERIFY(controller.heard().empty()); // nothing refused
        QVERIFY2(longest < AnswerMs + test::PanelAllowanceMs, qPrintable(QString::number(longest)));
        QVERIFY2(sent > 1000, qPrintable(QString::number(sent)));
        // The log keeps what happened: the flood's lines are limited as
        // refusals are, the rest counted.
        const QStringList lines = window().eventLog().lines();
        const qsizetype subscriptionLines =
            lines.filter(QRegularExpression(QStringLiteral(" (un)?subscribed$"))).size();
        QVERIFY2(subscriptionLines <= AnswerLimit::InAll * (clock.elapsed() / 1000 + 2),
                 qPrintable(QString::number(subscriptionLines)));
        QTRY_VERIFY(!window()
                         .eventLog()
                         .lines()
                         .filter(QStringLiteral(" more subscribes and unsubscribes from "))
                         .isEmpty());
        QVERIFY(window().controller(1).link().isConnected()); // no false loss
        for (int k = 0; k < 8; ++k)
            QVERIFY(stage->state().crosspoints[static_cast<std::size_t>(k)]);
        // Each sender was given the whole state once a second at most.
        const std::uint64_t states = window().remote().control().counts().states;
        QVERIFY2(states <= RemoteControl::SubscriberLimit *
                               static_cast<std::uint64_t>(clock.elapsed() / 1000 + 2),
                 qPrintable(QString::number(states)));
    }

    // A device removed is no longer reached by its name.
    void aRemovedDeviceIsUnknown() {
        QCOMPARE(window().removeDevice(1), QString());
        test::OscController controller;
        const OscMessage message = namedRoute("Stage", "d12", "a3", 1);
        controller.send(port, message);
        QTRY_VERIFY(controller.hasHeard(errorReply(message.address, reason::UnknownDevice)));
        controller.send(port, namedRoute("FOH", "d12", "a3", 1));
        QTRY_COMPARE(f->device.received(), QStringList{"D 12>A 3On"});
    }
};

QTEST_MAIN(TestRemoteDevices)
#include "tst_remote_devices.moc"
