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

    // A subscriber hears every device: the first on the addresses without a
    // name and under its name, the other under its name only; a change or a
    // loss is told for its own device.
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
        const std::vector<OscMessage> state{
            connectedFeedback(true),          namedRoute("", "d12", "a3", 1),
            connectedFeedback(true, "Stage"), namedRoute("Stage", "d12", "a3", 1),
            connectedFeedback(true, "FOH"),   namedRoute("FOH", "d1", "d1", 1),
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
