// One device is one identity however its address is spelt: a second panel
// reaching it as 127.1 or localhost honours the first panel's protections,
// over remote control too, and leaves the last known setting to it. A
// damaged device list starts the panel with no device at all.
#include "app/command_line.h"
#include "app/remote_bridge.h"
#include "presets/last_known_store.h"
#include "presets/protection_store.h"
#include "remote/remote_command.h"
#include "settings/settings_file.h"
#include "support/osc_controller.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace veskar;
using test::PanelFixture;
using Controller = test::OscController;

namespace {

remote::OscMessage route(const char* input, const char* output) {
    return {"/veskar24/route",
            {remote::OscArgument::string(input), remote::OscArgument::string(output),
             remote::OscArgument::integer(1)}};
}

// The reason the only answer `controller` heard gives.
std::string reasonHeard(Controller& controller) {
    const auto& heard = controller.heard();
    return heard.size() == 1 && heard.front().args.size() > 1 ? heard.front().args.at(1).s
                                                              : std::string("(no one answer)");
}

} // namespace

class TestIdentity : public QObject {
    Q_OBJECT
    std::unique_ptr<PanelFixture> f;

private Q_SLOTS:
    void init() {
        QSettings().clear();
        QDir(ProtectionStore::defaultFolder()).removeRecursively();
        QDir(LastKnownStore::defaultFolder()).removeRecursively();
        f = std::make_unique<PanelFixture>();
    }
    void cleanup() { f.reset(); }

    void aSpellingIsTheSameDevice_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("short form") << "127.1";
        QTest::newRow("leading zero") << "127.0.0.01";
        QTest::newRow("host name") << "localhost";
        QTest::newRow("host name in another case") << "LocalHost";
    }
    void aSpellingIsTheSameDevice() {
        QFETCH(QString, typed);
        QVERIFY(f->connectAndLoad());
        f->window->toggleProtection(1); // D1

        test::ScriptedPrompts prompts;
        VESKAR24form second(prompts);
        second.controller().link().setTimings(f->timings);
        second.page().txtHost->setText(typed);
        second.page().txtPort->setText(QString::number(f->device.port()));
        second.page().cmdConnect->click();
        QTRY_VERIFY(second.controller().reported());
        QVERIFY(second.controller().protectedOutputs().contains(1));
        // One panel keeps the device's last known setting.
        QTRY_VERIFY2(second.page().lastNote().contains(
                         QLatin1String("Another panel keeps the last known setting of ")),
                     qPrintable(second.page().lastNote()));

        f->device.clearReceived();
        QCOMPARE(second.remote().apply({true, 0, false}), QString());
        Controller controller;
        controller.send(second.remote().port(), route("d2", "d1"));
        QTRY_COMPARE(reasonHeard(controller), std::string(remote::reason::Protected));
        // The operator's click meets the same gate.
        test::cell(second.page(), crosspointIndex(2, 1))->click();
        QCOMPARE(second.page().lastNote(),
                 QStringLiteral("Output D1 is protected: nothing was sent."));
        test::expectQuiet(100);
        QCOMPARE(f->sentLines(), QStringList{});
    }

    // --host for a name and its address is one device twice: the first to
    // connect drives it, the other's Connect is refused by name, in either
    // order, and the device hears one connect.
    void aNameAndItsAddressAreOneDevice_data() {
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("address first") << QStringList{"FOH=127.0.0.1", "Stage=localhost"};
        QTest::newRow("name first") << QStringList{"Stage=localhost", "FOH=127.0.0.1"};
    }
    void aNameAndItsAddressAreOneDevice() {
        QFETCH(QStringList, hosts);
        const CommandLine line =
            parseCommandLine({"--host", hosts[0], "--host", hosts[1], "--connect"});
        QCOMPARE(line.outcome, CommandLine::Outcome::Run);
        test::ScriptedPrompts prompts;
        VESKAR24form w(prompts, nullptr, devicesForRun(line));
        for (int n = 0; n < 2; ++n) {
            w.controller(n).link().setTimings(f->timings);
            w.page(n).txtPort->setText(QString::number(f->device.port()));
        }
        const int foh = hosts[0].startsWith(QLatin1String("FOH")) ? 0 : 1;
        w.startFrom(line);
        QTRY_VERIFY(w.controller(foh).reported());
        QTRY_COMPARE(w.page(1 - foh).lastNote(),
                     QStringLiteral("Not connected: localhost (127.0.0.1) is the device FOH of "
                                    "this panel"));
        test::expectQuiet(100);
        QVERIFY(!w.controller(1 - foh).link().isConnected());
        QCOMPARE(f->sentLines().filter(QStringLiteral("ackon")).size(), 1);
        for (int n = 0; n < w.deviceCount(); ++n)
            w.controller(n).closing();
    }

    // Add Device refuses a device listed already however its address is
    // spelt, and keeps its dialog open with the reason.
    void addDeviceRefusesOneListed_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("short form") << "127.1";
        QTest::newRow("leading zero") << "127.0.0.01";
        QTest::newRow("as a number") << "2130706433";
    }
    void addDeviceRefusesOneListed() {
        QFETCH(QString, typed);
        VESKAR24form& w = *f->window;
        // The device's own port; nothing connects.
        w.page().txtPort->setText(QString::number(DevicePort));
        QString refused;
        w.askNewDevice = [typed, &refused](QString, DeviceTry tryIt) -> QCoro::Task<bool> {
            refused = tryIt(DeviceEntry{typed, QStringLiteral("Stage")}, QStringLiteral("FOH"));
            co_return refused.isEmpty();
        };
        w.AddDeviceAction->trigger();
        QTRY_COMPARE(refused, QStringLiteral("Device not added: device 1 is at 127.0.0.1"));
        QCOMPARE(w.deviceCount(), 1);
        QVERIFY(w.settings().devices().devices.size() <= 1);
    }

    // A list that cannot be read gives no device in its place: the page has
    // no address, remote control reaches nothing, and the last device that
    // reported is left alone until the operator connects one.
    void aDamagedListStartsWithNoDevice() {
        f->window.reset();
        writeFile("[Device]\nLastHost=127.0.0.1\n"
                  "[Devices]\n1\\Address=127.0.0.1\n1\\Name=\"FOH\n2\\Address=127.0.0.2\n"
                  "2\\Name=Stage\nsize=2\n");
        f->reopenWindow();
        VESKAR24form& w = *f->window;
        QCOMPARE(w.deviceCount(), 1);
        QCOMPARE(w.page().hostText(), QString());
        QVERIFY2(w.page().lastNote().contains(
                     QLatin1String("device 1: an unpaired \" in its name runs on to the end of "
                                   "the file")),
                 qPrintable(w.page().lastNote()));

        QCOMPARE(w.remote().apply({true, 0, false}), QString());
        Controller controller;
        controller.send(w.remote().port(), route("d2", "d1"));
        QTRY_COMPARE(reasonHeard(controller), std::string(remote::reason::NotConnected));
        w.page().cmdConnect->click();
        QCOMPARE(w.page().lastNote(), QStringLiteral("Not connected: no address"));
        test::expectQuiet(100);
        QVERIFY(f->sentLines().isEmpty());

        // The operator chooses the device.
        f->aimAtSimulator();
        QVERIFY(f->connectAndLoad());
        controller.forget();
        controller.send(w.remote().port(), route("d2", "d1"));
        QTRY_COMPARE(f->sentLines().filter(QStringLiteral("D 2>D 1On")).size(), 1);
    }
};

QTEST_MAIN(TestIdentity)
#include "tst_identity.moc"
