#include "osc_doubles.h"
#include "protocol/device_name.h"
#include "remote/feedback.h"

#include <QTest>

using namespace veskar;
using namespace veskar::remote;
using namespace veskar::test;

namespace {

// Two devices, "Stage" first and "FOH", as the panel will hold them.
class TwoDevices : public RemoteDevices {
public:
    RecordingTarget stage;
    RecordingTarget foh;

    RemoteTarget& first() override { return stage; }
    RemoteTarget* named(const std::string& name) override {
        if (sameDeviceName(name, "Stage"))
            return &stage;
        return sameDeviceName(name, "FOH") ? &foh : nullptr;
    }
    std::vector<std::string> names() const override { return {"Stage", "FOH"}; }

    // Scenes played across both, as the panel plays them once it has two.
    bool playsScenes = true;
    std::string sceneRefusal; // refused at once with this
    QStringList played;
    SceneAnswer answer;
    std::optional<std::string> playScene(const RemoteCommand& c, const std::string&,
                                         SceneAnswer a) override {
        if (!playsScenes)
            return std::nullopt;
        if (sceneRefusal.empty()) {
            played << describeKind(c);
            answer = std::move(a);
        }
        return sceneRefusal;
    }
};

OscMessage namedRoute(const std::string& device, const char* input, const char* output, int on) {
    OscMessage m = route(input, output, on);
    if (!device.empty())
        m.address.insert(AddressPrefix.size(), device + '/');
    return m;
}

} // namespace

class TestOscDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Which device a command reaches, and that the other one is left alone.
    void perform_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("foh");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char* name, const char* address, const char* state,
                            const char* stage, const char* foh, const char* refusal) {
            QTest::newRow(name) << QString::fromLatin1(address) << QString::fromLatin1(state)
                                << QString::fromLatin1(stage) << QString::fromLatin1(foh)
                                << QString::fromLatin1(refusal);
        };
        row("no name is the first", "/veskar24/undo", "", "undo", "", "");
        row("first by name", "/veskar24/Stage/undo", "", "undo", "", "");
        row("second by name", "/veskar24/FOH/undo", "", "", "undo", "");
        row("name in another case", "/veskar24/foh/refresh", "", "", "refresh", "");
        row("unknown name", "/veskar24/Booth/undo", "", "", "", "unknown device");
        row("second offline", "/veskar24/FOH/undo", "foh offline", "", "", "not connected");
        row("first live while second offline", "/veskar24/undo", "foh offline", "undo", "", "");
        row("second busy", "/veskar24/FOH/refresh", "foh busy", "", "", "busy");
        row("first offline, second live", "/veskar24/FOH/refresh", "stage offline", "", "refresh",
            "");
    }
    void perform() {
        QFETCH(QString, address);
        QFETCH(QString, state);
        QFETCH(QString, stage);
        QFETCH(QString, foh);
        QFETCH(QString, refusal);
        TwoDevices devices;
        devices.stage.accepts = state != QLatin1String("stage offline");
        devices.foh.accepts = state != QLatin1String("foh offline");
        devices.foh.isBusy = state == QLatin1String("foh busy");
        RemoteControl control(devices);
        deliver(control, {address.toStdString(), {}}, {INADDR_LOOPBACK, 5000});
        QCOMPARE(devices.stage.done.join(u','), stage);
        QCOMPARE(devices.foh.done.join(u','), foh);
        // Refusals are logged once, by the panel's first device.
        QCOMPARE(devices.stage.refusals.join(u','),
                 refusal.isEmpty() ? QString() : address + u' ' + refusal);
        QVERIFY(devices.foh.refusals.isEmpty());
    }

    // Go and recall are the panel's: played across its devices whatever the
    // first one does (offline, busy), never refused for it.
    void scenesArePlayedAcrossDevices_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("played");
        QTest::newRow("go") << "/veskar24/scene/go"
                            << ""
                            << "go";
        QTest::newRow("go, the first offline") << "/veskar24/scene/go"
                                               << "offline"
                                               << "go";
        QTest::newRow("go, the first busy") << "/veskar24/scene/go"
                                            << "busy"
                                            << "go";
        QTest::newRow("recall, the first offline") << "/veskar24/scene/recall"
                                                   << "offline"
                                                   << "recall Act 1";
        // Moving the selection is the scene list's, which the first device holds.
        QTest::newRow("next, the first offline") << "/veskar24/scene/next"
                                                 << "offline"
                                                 << "";
    }
    void scenesArePlayedAcrossDevices() {
        QFETCH(QString, address);
        QFETCH(QString, first);
        QFETCH(QString, played);
        TwoDevices devices;
        devices.stage.accepts = first != QLatin1String("offline");
        devices.stage.isBusy = first == QLatin1String("busy");
        RemoteControl control(devices);
        OscMessage message{address.toStdString(), {}};
        if (address.endsWith(QLatin1String("recall")))
            message.args.push_back(OscArgument::string("Act 1"));
        deliver(control, message, {INADDR_LOOPBACK, 5000});
        QCOMPARE(devices.played.join(u','), played);
        QVERIFY(devices.stage.refusals.isEmpty());
        QCOMPARE(devices.stage.done.join(u','),
                 played.isEmpty() ? QStringLiteral("next") : QString());
        QVERIFY(devices.foh.done.isEmpty());
    }

    // How a scene played across devices is answered: nothing when it reached
    // every device it was meant for; each device it missed as an error under
    // that device's name, with its reason; the scene itself refused when it
    // reached none; logged as refusals are; nothing once remote control
    // has stopped.
    void aSceneIsAnsweredDeviceByDevice_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("missed"); // "Device:why"
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("errors"); // "address:why"
        QTest::addColumn<bool>("stopped");
        const QString go = QStringLiteral("/veskar24/scene/go");
        const QString recall = QStringLiteral("/veskar24/scene/recall");
        QTest::newRow("reached every device")
            << go << QStringList{} << "" << QStringList{} << false;
        QTest::newRow("one missed") << go << QStringList{"FOH:not connected"} << ""
                                    << QStringList{"/veskar24/FOH/scene/go:not connected"} << false;
        QTest::newRow("two missed")
            << recall << QStringList{"Stage:busy", "FOH:still differs"} << ""
            << QStringList{"/veskar24/Stage/scene/recall:busy",
                           "/veskar24/FOH/scene/recall:still differs"}
            << false;
        QTest::newRow("reached none")
            << go << QStringList{"Stage:not connected", "FOH:scene not recalled"}
            << "scene not recalled"
            << QStringList{"/veskar24/Stage/scene/go:not connected",
                           "/veskar24/FOH/scene/go:scene not recalled",
                           "/veskar24/scene/go:scene not recalled"}
            << false;
        QTest::newRow("no preset for any device")
            << go << QStringList{} << "scene not recalled"
            << QStringList{"/veskar24/scene/go:scene not recalled"} << false;
        QTest::newRow("after a stop")
            << go << QStringList{"FOH:not connected"} << "" << QStringList{} << true;
    }
    void aSceneIsAnsweredDeviceByDevice() {
        QFETCH(QString, address);
        QFETCH(QStringList, missed);
        QFETCH(QString, why);
        QFETCH(QStringList, errors);
        QFETCH(bool, stopped);
        TwoDevices devices;
        RemoteControl control(devices);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller sender;
        OscMessage message{address.toStdString(), {}};
        if (address.endsWith(QLatin1String("recall")))
            message.args.push_back(OscArgument::string("Act 1"));
        deliver(control, message, sender.endpoint());
        QVERIFY(devices.answer);
        if (stopped)
            control.stop();
        std::vector<SceneMiss> misses;
        for (const QString& m : missed)
            misses.push_back(
                {m.section(u':', 0, 0).toStdString(), m.section(u':', 1).toStdString()});
        devices.answer(misses, why.toStdString());
        std::vector<OscMessage> expected;
        QStringList logged;
        for (const QString& e : errors) {
            expected.push_back(
                errorReply(e.section(u':', 0, 0).toStdString(), e.section(u':', 1).toStdString()));
            logged << e.section(u':', 0, 0) + u' ' + e.section(u':', 1);
        }
        // Loopback delivers within the send.
        QCOMPARE(sender.received(), expected);
        QCOMPARE(devices.stage.refusals, logged);
    }

    // Refused before it started (a Go under way, no such scene): answered at once.
    void aSceneRefusedAtOnceIsAnsweredAtOnce() {
        TwoDevices devices;
        devices.sceneRefusal = reason::Busy;
        RemoteControl control(devices);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller sender;
        deliver(control, {"/veskar24/scene/go", {}}, sender.endpoint());
        QCOMPARE(sender.received(),
                 std::vector<OscMessage>{errorReply("/veskar24/scene/go", reason::Busy)});
        QVERIFY(devices.played.isEmpty());
    }

    // A panel whose first device plays its scenes alone: the first device's
    // own checks and procedure, as a panel of one.
    void oneDevicePlaysItsOwnScenes() {
        TwoDevices devices;
        devices.playsScenes = false;
        devices.stage.accepts = false;
        RemoteControl control(devices);
        deliver(control, {"/veskar24/scene/go", {}}, {INADDR_LOOPBACK, 5000});
        QCOMPARE(devices.stage.refusals, QStringList{"/veskar24/scene/go not connected"});
        devices.stage.accepts = true;
        deliver(control, {"/veskar24/scene/go", {}}, {INADDR_LOOPBACK, 5000});
        QCOMPARE(devices.stage.done, QStringList{"go"});
    }

    // Each device a scene reached is told under its name; the scene as a
    // whole on the panel's address.
    void eachDevicesSceneIsToldUnderItsName() {
        TwoDevices devices;
        RemoteControl control(devices);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller listener;
        listener.send(control.port(), {"/veskar24/subscribe", {}});
        QTRY_VERIFY(listener.hasHeard(connectedFeedback(true, "FOH")));
        listener.forget();
        control.tellScene("Act 1", "FOH");
        control.tellScene("Act 1");
        QTRY_COMPARE(listener.heard(), (std::vector<OscMessage>{
                                           {"/veskar24/FOH/scene", {OscArgument::string("Act 1")}},
                                           {"/veskar24/scene", {OscArgument::string("Act 1")}}}));
    }

    // A panel of one device without a name knows no device by name.
    void oneDeviceKnowsNoName() {
        RecordingTarget target;
        RemoteControl control(target);
        deliver(control, namedRoute("Stage", "d1", "a3", 1), {INADDR_LOOPBACK, 5000});
        QVERIFY(target.done.isEmpty());
        QCOMPARE(target.refusals, QStringList{"/veskar24/Stage/route unknown device"});
    }

    // Protections are the device's own: a route to an output protected on
    // FOH still reaches Stage.
    void protectionsStayOnTheirDevice() {
        TwoDevices devices;
        devices.foh.protectedOutput = 19;
        RemoteControl control(devices);
        deliver(control, namedRoute("FOH", "d1", "a3", 1), {INADDR_LOOPBACK, 5000});
        deliver(control, namedRoute("", "d1", "a3", 1), {INADDR_LOOPBACK, 5000});
        QCOMPARE(devices.stage.done, QStringList{"route 1>19 on"});
        QVERIFY(devices.foh.done.isEmpty());
        QCOMPARE(devices.stage.refusals, QStringList{"/veskar24/FOH/route protected output"});
    }

    // A subscriber hears every device: on subscribing, each device's state
    // once; from then on, the first's changes on the addresses without a
    // name and under its name, the other's under its name only; a change or
    // a loss is told for its own device.
    void feedbackNamesTheDevice() {
        TwoDevices devices;
        devices.stage.setting = MatrixSetting{};
        devices.stage.setting->gains.fill(-1); // only routes are told
        devices.stage.setting->crosspoints[443] = 1;
        devices.foh.setting = MatrixSetting{};
        devices.foh.setting->gains.fill(-1);
        devices.foh.setting->crosspoints[0] = 1;
        devices.foh.selected = "not the panel's";
        devices.stage.selected = "Act 2";
        RemoteControl control(devices);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller listener;
        listener.send(control.port(), {"/veskar24/subscribe", {}});
        // Each device's state once: the first's without a name, as a
        // controller made for one device reads it, the other's under its name.
        const std::vector<OscMessage> state{
            connectedFeedback(true),        namedRoute("", "d12", "a3", 1),
            connectedFeedback(true, "FOH"), namedRoute("FOH", "d1", "d1", 1),
            selectedFeedback("Act 2"),
        };
        QTRY_COMPARE(listener.heard(), state);
        listener.forget();

        MatrixSetting after = *devices.foh.setting;
        after.crosspoints[0] = 0;
        control.tellChange(*devices.foh.setting, after, "FOH");
        control.tellChange(*devices.foh.setting, after, "Stage");
        control.tellConnected(false, "foh");
        control.tellConnected(false, "FOH"); // no change: not told again
        control.tellConnected(true);         // the first, as it was told
        QTRY_COMPARE(listener.heard(), (std::vector<OscMessage>{
                                           namedRoute("FOH", "d1", "d1", 0),
                                           namedRoute("", "d1", "d1", 0),
                                           namedRoute("Stage", "d1", "d1", 0),
                                           connectedFeedback(false, "FOH"),
                                           connectedFeedback(true),
                                           connectedFeedback(true, "Stage"),
                                       }));
        listener.forget();

        // A route FOH already holds is answered under FOH's name only (one
        // just told would be an echo, and is not).
        devices.foh.setting->crosspoints[static_cast<std::size_t>(crosspointIndex(2, 1))] = 1;
        deliver(control, namedRoute("FOH", "d2", "d1", 1), listener.endpoint());
        QCOMPARE(devices.foh.done, QStringList{"route 2>1 on"});
        QTRY_COMPARE(listener.heard(), std::vector<OscMessage>{namedRoute("FOH", "d2", "d1", 1)});
    }
};

QTEST_GUILESS_MAIN(TestOscDevices)
#include "tst_osc_devices.moc"
