/*
 * Drives the panel's OSC remote control from outside and checks the results. Messages go in
 * through liblo or the OscController helper. Each test then checks the lines the simulator
 * received, what the grid shows, what the sender heard back and what the event log holds.
 * TestRemote connects and loads in init and turns the remote on at a port it picks, so remote
 * commands take the same road as clicks, with pending looks, undo steps and refusals.
 * TestRemoteSetup covers how the option is turned on: the dialog, the command line and the stored
 * settings. main runs both classes in one process.
 */
#include "app/remote_bridge.h"
#include "app/remote_dialog.h"
#include "app/restore_bar.h"
#include "presets/last_known_store.h"
#include "presets/preset_file.h"
#include "presets/protection_store.h"
#include "presets/save_preset.h"
#include "protocol/commands.h"
#include "protocol/pending_changes.h"
#include "remote/feedback.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"
#include "support/osc_controller.h"
#include "support/osc_words.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <lo/lo.h>

#include <chrono>
#include <thread>

using namespace veskar;
using namespace veskar::remote;
using test::PanelFixture;

namespace {

// Turns the tests' word form, such as "s:d12 s:a3 i:1", into typed OSC arguments.
std::vector<OscArgument> arguments(const QString& words) {
    return test::oscArguments(words);
}

// Sends as any OSC program does, through liblo's client.
void sendWithLiblo(quint16 port, const QString& address, const QString& args) {
    lo_address to = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    lo_message m = lo_message_new();
    for (const OscArgument& a : arguments(args)) {
        // Only the type letters i, s and f are added. Any other letter is dropped, leaving the
        // message with fewer arguments than written.
        if (a.type == 'i')
            lo_message_add_int32(m, a.i);
        else if (a.type == 's')
            lo_message_add_string(m, a.s.c_str());
        else if (a.type == 'f')
            lo_message_add_float(m, a.f);
    }
    // Nothing reads a reply here. Tests that check answers send through Controller instead.
    lo_send_message(to, address.toUtf8().constData(), m);
    lo_message_free(m);
    lo_address_free(to);
}

using Controller = test::OscController;

// The route feedback as the remote sends it: input token, output token, and 0 or 1.
OscMessage route(const char* input, const char* output, int on) {
    return {"/veskar24/route",
            {OscArgument::string(input), OscArgument::string(output), OscArgument::integer(on)}};
}

// A port on 127.0.0.1 that nothing listens on now.
quint16 freePort() {
    // The port is the part after the colon of the probe's HOST:PORT address.
    const Controller probe;
    return static_cast<quint16>(probe.address().section(u':', 1).toUShort());
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure, so a test never goes on with a partly written preset.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Looks for a part in every log line. Tests use it to see in whose name a step was logged.
bool logHas(VESKAR24form& window, const QString& part) {
    for (const QString& line : window.eventLog().lines())
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

// port is the one the remote ended up with. init asks apply for port 0 and reads the real one
// back, and so does each test that rebuilds the fixture.
class TestRemote : public QObject {
    Q_OBJECT
    // The scene list on `folder`, which holds "Act_1": the panel's routing
    // with one route more.
    bool sceneFolderWithActOne(const QTemporaryDir& folder) {
        // The scene list reads its folder from the settings. Each test that calls this removes the
        // Scenes group when it ends, so later tests find no scene list.
        QSettings().setValue(QStringLiteral("Scenes/Folder"), folder.path());
        PresetSetting scene = settingOnPanel(f->window->page());
        scene.crosspoints[7] = 1;
        return writeFile(folder.filePath("Act_1.vsk"), encodePreset(scene));
    }

private Q_SLOTS:
    void init() {
        // Protections are cleared, in the settings and in the store's folder, before the window
        // opens. A protection left from an earlier test therefore cannot refuse this test's
        // commands.
        QSettings().remove(QStringLiteral("ProtectedOutputs"));
        QDir(ProtectionStore::defaultFolder()).removeRecursively();
        f = std::make_unique<PanelFixture>();
        QVERIFY(f->connectAndLoad());
        f->device.clearReceived();
        // apply answers with an empty string when the remote started.
        QCOMPARE(f->window->remote().apply({true, 0, false}), QString());
        port = f->window->remote().port();
    }
    void cleanup() { f.reset(); }

    // Each address takes the road of the click: the grid shows it and the
    // device holds it.
    void everyAddressReachesTheDevice_data() {
        // item is a crosspoint index, CrosspointCount plus a gain index, or -1 when nothing is
        // shown. shown is the value the grid and the simulator must hold there.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("shown");
        QTest::newRow("route on") << "/veskar24/route"
                                  << "s:d12 s:a3 i:1" << QStringList{"D 12>A 3On"} << 443 << 1;
        // Numbers name channels as well. Here 1 is D1 and 24 is A8, as the expected line shows.
        QTest::newRow("route by numbers")
            << "/veskar24/route"
            << "s:1 s:24 i:1" << QStringList{"D 1>A 8On"} << crosspointIndex(1, 24) << 1;
        // Gain entries are not the decibel values: the rows pair -3 with entry 15, +6 with 6 and
        // -4 with 16.
        QTest::newRow("input gain")
            << "/veskar24/gain/input"
            << "s:a1 i:-3" << QStringList{"I A 1=-3"} << CrosspointCount + 16 << 15;
        QTest::newRow("output gain")
            << "/veskar24/gain/output"
            << "s:A1 i:6" << QStringList{"O A 1=+6"} << CrosspointCount + 40 << 6;
        QTest::newRow("refresh") << "/veskar24/refresh"
                                 << "" << QStringList{"status"} << -1 << 0;
        // As a touch panel sends them: floats, and a button's press.
        QTest::newRow("route as float")
            << "/veskar24/route"
            << "s:d12 s:a3 f:1" << QStringList{"D 12>A 3On"} << 443 << 1;
        // A float holding a whole number is taken as that integer, so "f:-4" sends the same line
        // as "i:-4".
        QTest::newRow("gain as float")
            << "/veskar24/gain/output"
            << "s:A1 f:-4" << QStringList{"O A 1=-4"} << CrosspointCount + 40 << 16;
        // A refresh carrying an argument, as a pressed button sends it, still sends only a status
        // request.
        QTest::newRow("refresh pressed") << "/veskar24/refresh"
                                         << "f:1" << QStringList{"status"} << -1 << 0;
    }
    void everyAddressReachesTheDevice() {
        QFETCH(QString, address);
        QFETCH(QString, args);
        QFETCH(QStringList, lines);
        QFETCH(int, item);
        QFETCH(int, shown);
        sendWithLiblo(port, address, args);
        // The exact list shows that each message became one command and nothing more.
        QTRY_COMPARE(f->sentLines(), lines);
        // Waiting for Timer1 to stop means the answer is in, so the values checked below are
        // confirmed values.
        QTRY_VERIFY(!f->window->controller().link().Timer1().isActive());
        // Gain items are numbered above the crosspoints, so subtracting CrosspointCount gives the
        // gain index for both the page and the simulator.
        if (item >= CrosspointCount) {
            QCOMPARE(f->window->page().gainEntry(item - CrosspointCount), shown);
            QCOMPARE(f->device.state().gains[static_cast<std::size_t>(item - CrosspointCount)],
                     shown);
        } else if (item >= 0) {
            QCOMPARE(f->window->page().crosspointValue(item), shown);
            QVERIFY(f->device.state().crosspoints[static_cast<std::size_t>(item)]);
        }
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // Confirmed, a remote change is an undo step in the sender's name, and
    // /veskar24/undo takes the latest step back.
    void remoteChangeIsAnUndoStepInTheSendersName() {
        Controller controller;
        controller.send(port, "/veskar24/route", "s:d12 s:a3 i:1");
        QTRY_VERIFY(f->device.state().crosspoints[443]);
        QTRY_VERIFY(f->window->UndoAction->isEnabled());
        // The undo text names the change as a click would. The log line also carries "remote: "
        // and the sender's HOST:PORT.
        QCOMPARE(f->window->UndoAction->text(), QStringLiteral("&Undo Input D12 to Output A3 on"));
        QVERIFY(logHas(*f->window, QStringLiteral("remote: ") + controller.address() +
                                       QStringLiteral(" Input D12 to Output A3 on")));

        // The undo goes back to the device as the route turned off.
        controller.send(port, "/veskar24/undo");
        QTRY_VERIFY(!f->device.state().crosspoints[443]);
        QCOMPARE(f->window->page().crosspointValue(443), 0);
        // The device holds it before its answer has reached the panel.
        QTRY_VERIFY(!f->window->UndoAction->isEnabled());
        // No step is left, so this undo is refused back to the same sender.
        controller.send(port, "/veskar24/undo");
        QTRY_VERIFY(controller.hasHeard(errorReply("/veskar24/undo", reason::NothingToUndo)));
    }

    // The operator's click answered while a remote procedure waits for that
    // answer is the window's step, logged in its name; what the procedure
    // does is the sender's.
    void clickAnsweredDuringARemoteProcedureIsTheWindows_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("sendersLine"); // after "remote: HOST:PORT "
        QTest::newRow("undo") << "/veskar24/undo"
                              << ""
                              << "Undo Input D12 to Output A3 on";
        QTest::newRow("scene go") << "/veskar24/scene/go"
                                  << ""
                                  << "Recall \u201cAct_1\u201d";
        QTest::newRow("scene recall") << "/veskar24/scene/recall"
                                      << "s:Act_1"
                                      << "Recall \u201cAct_1\u201d";
    }
    void clickAnsweredDuringARemoteProcedureIsTheWindows() {
        QFETCH(QString, address);
        QFETCH(QString, args);
        QFETCH(QString, sendersLine);
        // The fixture is rebuilt so its simulator answers late from the first connection on. The
        // remote must then be turned on again and its new port read back.
        f.reset();
        sim::Faults slow;
        slow.acknowledgeDelayMs = 300; // the click's answer is owed a while
        f = std::make_unique<PanelFixture>(slow);
        QVERIFY(f->connectAndLoad());
        QCOMPARE(f->window->remote().apply({true, 0, false}), QString());
        port = f->window->remote().port();
        QTemporaryDir folder;
        QVERIFY(sceneFolderWithActOne(folder));
        Controller controller;
        // Next with nothing chosen selects the first scene, so both go and recall have Act_1 to
        // run.
        controller.send(port, "/veskar24/scene/next"); // Act_1 selected
        QTRY_VERIFY(controller.hasHeard(selectedFeedback("Act_1")));

        // The click goes first and its answer is still owed, so the remote procedure sent next
        // starts while the link waits.
        test::clickCell(f->window->page(), 443);
        QVERIFY(f->window->controller().link().Timer1().isActive());
        controller.send(port, address, args);
        const QString sender = QStringLiteral("remote: ") + controller.address() + u' ';
        // A long limit, because the click's answer and each of the procedure's commands take the
        // 300 ms delay.
        QTRY_VERIFY_WITH_TIMEOUT(logHas(*f->window, sender + sendersLine), 10000);
        // The click is logged in the window's name, never the sender's, though its answer came
        // while the remote procedure waited.
        QVERIFY(logHas(*f->window, QStringLiteral("window: Input D12 to Output A3 on")));
        QVERIFY(!logHas(*f->window, sender + QStringLiteral("Input D12 to Output A3 on")));
        // The selection feedback is the only message heard. A refusal would have added an error
        // reply.
        QVERIFY(controller.heard().size() == 1); // only the selection: nothing refused
        // Removes the folder set by sceneFolderWithActOne, so later tests see no scene list.
        QSettings().remove(QStringLiteral("Scenes"));
    }

    // A remote procedure that ends refused after it has waited answers its
    // sender then: the device falls silent under the click's answer, the
    // watchdog ends the link, and the procedure waiting for it with it.
    void refusalFoundAfterTheWaitGoesBackLater_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("why");
        QTest::newRow("undo") << "/veskar24/undo"
                              << "not connected";
        QTest::newRow("scene go") << "/veskar24/scene/go"
                                  << "scene not recalled";
    }
    void refusalFoundAfterTheWaitGoesBackLater() {
        QFETCH(QString, address);
        QFETCH(QString, why);
        QTemporaryDir folder;
        QVERIFY(sceneFolderWithActOne(folder));
        Controller controller;
        controller.send(port, "/veskar24/scene/next");
        QTRY_VERIFY(controller.hasHeard(selectedFeedback("Act_1")));
        // forget clears what the controller has heard, so only the refusal is checked below.
        controller.forget();

        sim::Faults silent;
        // The device falls silent from the next command, the click's. The procedure sent after it
        // waits for an answer that never comes.
        silent.silentFromCommand = f->device.commandsReceived() + 1;
        f->device.setFaults(silent);
        test::clickCell(f->window->page(), 443);
        controller.send(port, address);
        // The limit covers the link ending for lack of an answer. The reply comes only then.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.heard().empty(), 5000);
        // Answered as the wait ended, not as the command came.
        QVERIFY(!f->window->controller().link().isConnected());
        // Undo is refused as not connected and scene go as scene not recalled, whichever the
        // procedure meets once the wait has ended.
        QCOMPARE(controller.heard(),
                 std::vector<OscMessage>{errorReply(address.toStdString(), why.toStdString())});
        QVERIFY(logHas(*f->window, controller.address() + QStringLiteral(" refused ") + address +
                                       QStringLiteral(": ") + why));
        QSettings().remove(QStringLiteral("Scenes"));
    }

    // Sent at once, shown pending until the device answers, under the watchdog.
    void remoteChangeLooksPendingUntilAnswered() {
        f.reset();
        sim::Faults slow;
        slow.acknowledgeDelayMs = 300;
        f = std::make_unique<PanelFixture>(slow);
        QVERIFY(f->connectAndLoad());
        QCOMPARE(f->window->remote().apply({true, 0, false}), QString());
        // Output D2 is gain index 25. -12 shows there as entry 24 at once, before any answer.
        sendWithLiblo(f->window->remote().port(), "/veskar24/gain/output", "s:d2 i:-12");
        // A gain's pending item is CrosspointCount plus its index.
        QTRY_VERIFY(f->window->page().isShownPending(CrosspointCount + 25));
        QVERIFY(f->window->controller().link().Timer1().isActive());
        QCOMPARE(f->window->page().gainEntry(25), 24);
        QTRY_VERIFY(!f->window->page().isShownPending(CrosspointCount + 25));
        QCOMPARE(f->device.state().gains[25], 24);
    }

    // Every refusal goes back to its sender, and nothing changes.
    void refusalsGoBackToTheSender_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("why");
        // A3 is protected before each row is sent, so its route and its output gain are refused.
        // The other rows are refused for their arguments alone.
        QTest::newRow("protected output") << "/veskar24/route"
                                          << "s:d12 s:a3 i:1"
                                          << "protected output";
        QTest::newRow("protected output gain") << "/veskar24/gain/output"
                                               << "s:a3 i:3"
                                               << "protected output";
        // d17 names no channel.
        QTest::newRow("unknown channel") << "/veskar24/route"
                                         << "s:d17 s:a3 i:1"
                                         << "unknown channel";
        // 13 is past the input gain range, though +3 is accepted elsewhere.
        QTest::newRow("out of range") << "/veskar24/gain/input"
                                      << "s:d1 i:13"
                                      << "value out of range";
        // A route takes 0 or 1 only.
        QTest::newRow("route value") << "/veskar24/route"
                                     << "s:d1 s:d1 i:5"
                                     << "value out of range";
        QTest::newRow("wrong types") << "/veskar24/gain/input"
                                     << "s:d1 s:3"
                                     << "wrong argument types";
        // A fraction is refused as out of range, unlike a float holding a whole number.
        QTest::newRow("fraction") << "/veskar24/gain/input"
                                  << "s:d1 f:2.5"
                                  << "value out of range";
        QTest::newRow("unknown address") << "/veskar24/mute"
                                         << "s:d1"
                                         << "unknown address";
        // A name with "../" is not taken as a path: the recall answers unknown scene.
        QTest::newRow("unknown scene") << "/veskar24/scene/recall"
                                       << "s:../../x"
                                       << "unknown scene";
        QTest::newRow("nothing to undo") << "/veskar24/undo"
                                         << ""
                                         << "nothing to undo";
    }
    void refusalsGoBackToTheSender() {
        QFETCH(QString, address);
        QFETCH(QString, args);
        QFETCH(QString, why);
        // Protection is set from the window before the command. The confirmed setting is kept to
        // show afterwards that nothing changed.
        f->window->toggleProtection(19); // A3
        const MatrixSetting before = f->window->controller().link().confirmed();
        Controller controller;
        controller.send(port, address, args);
        QTRY_VERIFY(!controller.heard().empty());
        QCOMPARE(controller.heard(),
                 std::vector<OscMessage>{errorReply(address.toStdString(), why.toStdString())});
        QVERIFY(logHas(*f->window, controller.address() + QStringLiteral(" refused ") + address +
                                       QStringLiteral(": ") + why));
        // Grid, gain entry, sent lines and confirmed setting are all unchanged, and no prompt
        // opened.
        QCOMPARE(f->window->page().crosspointValue(443), 0);
        QCOMPARE(f->window->page().gainEntry(gainSelector(Side::Output, 19)), NeutralGainEntry);
        QVERIFY(f->sentLines().isEmpty());
        QCOMPARE(f->window->controller().link().confirmed(), before);
        QVERIFY(f->prompts.messages.isEmpty());
    }

    // An input routed to a protected output may not rise: the output would
    // get louder. Falling, or feeding only free outputs, it may.
    void inputRisingIntoAProtectedOutputIsRefused() {
        // The route is made and confirmed before A3 is protected, so D12 now feeds a protected
        // output.
        Controller controller;
        controller.send(port, "/veskar24/route", "s:d12 s:a3 i:1");
        QTRY_VERIFY(f->device.state().crosspoints[443]);
        QTRY_VERIFY(!f->window->controller().link().Timer1().isActive());
        f->window->toggleProtection(19); // A3
        f->device.clearReceived();
        // Raising D12 would raise A3 and is refused. Lowering D12, and raising D1, which feeds no
        // protected output, both go out in the order sent.
        controller.send(port, "/veskar24/gain/input", "s:d12 i:3");
        QTRY_VERIFY(controller.hasHeard(errorReply("/veskar24/gain/input", reason::Protected)));
        QCOMPARE(f->window->page().gainEntry(11), NeutralGainEntry);
        controller.send(port, "/veskar24/gain/input", "s:d12 i:-3");
        controller.send(port, "/veskar24/gain/input", "s:d1 i:3");
        QTRY_COMPARE(f->sentLines(), (QStringList{"I D 12=-3", "I D 1=+3"}));
    }

    void withoutTheDeviceNothingIsSent() {
        Controller controller;
        // The link is ended from the device's side. The loss box is cleared so the check below
        // sees only what the remote caused.
        f->device.dropConnections();
        QTRY_VERIFY(!f->window->controller().link().isConnected());
        f->prompts.messages.clear();
        controller.send(port, "/veskar24/route", "s:d1 s:d1 i:1");
        controller.send(port, "/veskar24/refresh");
        // Both commands are refused back as not connected. Neither opens a prompt, which would
        // wait for the operator.
        QTRY_COMPARE(controller.heard().size(), std::size_t{2});
        QCOMPARE(controller.heard().front(), errorReply("/veskar24/route", reason::NotConnected));
        QCOMPARE(controller.heard().back(), errorReply("/veskar24/refresh", reason::NotConnected));
        QCOMPARE(f->window->page().crosspointValue(0), 0);
        QVERIFY(f->prompts.messages.isEmpty()); // no "Please Connect" box for a remote
    }

    // Bytes that are no OSC message are answered, never acted on.
    void malformedPacketsChangeNothing() {
        Controller controller;
        // Three packets: a bundle, one of 65000 bytes and an empty one. Each gets one reply, and
        // none reaches the device.
        controller.sendBytes(port, {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1});
        controller.sendBytes(port, std::vector<char>(65000, 'x'));
        controller.sendBytes(port, {});
        QTRY_COMPARE(controller.heard().size(), std::size_t{3});
        // The reason is the second argument of each error reply.
        for (const OscMessage& reply : controller.heard())
            QCOMPARE(reply.args.at(1).s, std::string(reason::Malformed));
        QVERIFY(f->sentLines().isEmpty());
    }

    // A subscriber hears every confirmed change, whoever made it, and the link's state.
    void subscribersHearEveryConfirmedChange() {
        Controller subscriber;
        // Subscribing answers at once with the link's connected state.
        subscriber.send(port, "/veskar24/subscribe");
        QTRY_VERIFY(subscriber.hasHeard(connectedFeedback(true)));
        subscriber.forget();

        // The operator's click, another sender's gain and a report after reconnecting all reach
        // the subscriber as confirmed changes.
        test::clickCell(f->window->page(), 443); // the operator
        QTRY_VERIFY(subscriber.hasHeard(route("d12", "a3", 1)));
        Controller other;
        other.send(port, "/veskar24/gain/input", "s:d4 i:-5");
        QTRY_VERIFY(subscriber.hasHeard(
            {"/veskar24/gain/input", {OscArgument::string("d4"), OscArgument::integer(-5)}}));
        QVERIFY(other.heard().empty()); // not subscribed: no feedback

        f->device.dropConnections();
        QTRY_VERIFY(subscriber.hasHeard(connectedFeedback(false)));
        subscriber.forget();
        f->prompts.messages.clear();
        // The route is set while the link is down, so only the report after reconnecting can carry
        // it. The subscriber hears crosspoint 5 as d6 to d1.
        f->device.state().crosspoints[5] = 1; // changed on the device meanwhile
        QVERIFY(f->connectAndLoad());
        QTRY_VERIFY(subscriber.hasHeard(connectedFeedback(true)));
        QTRY_VERIFY(subscriber.hasHeard(route("d6", "d1", 1)));

        // After unsubscribing, the list is empty and a later click reaches no one.
        subscriber.send(port, "/veskar24/unsubscribe");
        QTRY_VERIFY(f->window->remote().control().subscribers().empty());
        subscriber.forget();
        test::cell(f->window->page(), 0)->setChecked(true);
        QTRY_VERIFY(f->device.state().crosspoints[0]);
        QTRY_VERIFY(!f->window->controller().link().Timer1().isActive());
        QVERIFY(subscriber.heard().empty());
    }

    // One loss ends what the connection held: the steps to take back, the
    // subscribers' "connected" and the offer of the last known setting.
    void oneLossEndsWhatTheConnectionHeld() {
        const QString host = QStringLiteral("127.0.0.1");
        const LastKnownStore store;
        // Kept a moment after the first report (an earlier test's file gone
        // first, so that this one is the panel's own); then a setting that
        // differs, which nothing writes over.
        QFile::remove(store.pathFor(DeviceIdentity(host.toStdString(), f->device.port())));
        QTRY_VERIFY(
            QFile::exists(store.pathFor(DeviceIdentity(host.toStdString(), f->device.port()))));
        PresetSetting known;
        known.crosspoints[0] = 1;
        // The stored setting has only D1 to D1 on and differs from the device, so the load after
        // it offers a restore.
        QVERIFY(store.save(DeviceIdentity(host.toStdString(), f->device.port()), known));
        QVERIFY(f->connectAndLoad());
        RestoreBar* bar = f->window->page().restoreBar();
        // On failure, the prompts and the last note are printed to show why the bar stayed hidden.
        QVERIFY2(!bar->isHidden(),
                 qPrintable(f->prompts.messages.join(u'|') + u'|' + f->window->page().lastNote()));

        Controller subscriber;
        subscriber.send(port, "/veskar24/subscribe");
        QTRY_VERIFY(subscriber.hasHeard(connectedFeedback(true)));
        // A remote step leaves the offer waiting for the operator.
        subscriber.send(port, "/veskar24/route", "s:d12 s:a3 i:1");
        QTRY_VERIFY(f->window->controller().canUndo());
        QVERIFY(!bar->isHidden());
        subscriber.forget();

        // Stopping the device is the loss. The subscriber hears connected false, the undo steps
        // go, the bar hides, and the panel no longer counts as reported.
        f->device.stop();
        QTRY_VERIFY(subscriber.hasHeard(connectedFeedback(false)));
        QVERIFY(!f->window->controller().canUndo());
        QVERIFY(!f->window->UndoAction->isEnabled());
        QVERIFY(bar->isHidden());
        QVERIFY(!f->window->controller().reported());
    }

    // A new subscriber hears the whole state within a second: connected,
    // every route on, every gain; a route already set answers with its
    // feedback.
    void subscriberHearsTheWholeState() {
        // The device is changed behind the panel and a refresh brings it in, so the new
        // subscriber's state holds one route on and one raised gain.
        f->device.state().crosspoints[443] = true; // D12 to A3
        f->device.state().gains[40] = 6;           // output A1 at +6
        f->window->refreshFromDevice();
        QTRY_VERIFY(f->window->controller().link().confirmed().gains[40] == 6);
        Controller subscriber;
        subscriber.send(port, "/veskar24/subscribe");
        // The expected messages are connected, the one route on, and one message per gain line (2
        // + GainCount), all within a second.
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.heard().size() >= std::size_t{2 + GainCount}, 1000);
        const auto& heard = subscriber.heard();
        QCOMPARE(heard.size(), std::size_t{2 + GainCount});
        QCOMPARE(heard.front(), connectedFeedback(true));
        // The route follows connected directly, before the gains.
        QCOMPARE(heard[1], route("d12", "a3", 1));
        QVERIFY(subscriber.hasHeard(
            {"/veskar24/gain/output", {OscArgument::string("a1"), OscArgument::integer(6)}}));
        subscriber.forget();
        f->device.clearReceived();
        // A route already on is answered with its feedback and sends nothing to the device.
        subscriber.send(port, "/veskar24/route", "s:d12 s:a3 i:1");
        QTRY_VERIFY(subscriber.hasHeard(route("d12", "a3", 1)));
        QVERIFY(f->sentLines().isEmpty());
    }

    // The scene addresses run the window's Go, Next, Previous and recall;
    // subscribers hear which scene was recalled.
    void scenesFromTheController() {
        QTemporaryDir folder;
        QVERIFY(sceneFolderWithActOne(folder));
        PresetSetting scene = settingOnPanel(f->window->page());
        scene.crosspoints[7] = 1;
        scene.crosspoints[8] = 1;
        // Act_2 is Act_1 plus crosspoint 8, so the device shows which of the two scenes ran.
        QVERIFY(writeFile(folder.filePath("Act_2.vsk"), encodePreset(scene)));
        Controller controller;
        controller.send(port, "/veskar24/subscribe");
        controller.send(port, "/veskar24/scene/go");
        // With nothing selected, Go is refused.
        QTRY_VERIFY(controller.hasHeard(errorReply("/veskar24/scene/go", "no scene selected")));
        controller.send(port, "/veskar24/scene/next"); // nothing chosen: the first
        controller.send(port, "/veskar24/scene/go");
        QTRY_VERIFY(controller.hasHeard(sceneFeedback("Act_1")));
        // Act_1 turns 7 on. 8 stays off until Act_2 runs.
        QVERIFY(f->device.state().crosspoints[7] && !f->device.state().crosspoints[8]);
        // The step is the sender's.
        QVERIFY(logHas(*f->window, QStringLiteral("remote: ") + controller.address() +
                                       QStringLiteral(" Recall \u201cAct_1")));
        controller.send(port, "/veskar24/scene/go"); // Go moved on to the next
        QTRY_VERIFY(controller.hasHeard(sceneFeedback("Act_2")));
        QVERIFY(f->device.state().crosspoints[8]);
        // Turning 7 off makes Act_2 differ from the device in one route, so the recall by name
        // below counts one change.
        controller.send(port, "/veskar24/route", "s:d8 s:d1 i:0");
        QTRY_VERIFY(!f->device.state().crosspoints[7]);
        // Previous only moves the selection. Nothing is recalled until go or recall.
        controller.send(port, "/veskar24/scene/previous");
        controller.send(port, "/veskar24/scene/previous");
        controller.send(port, "/veskar24/scene/recall", "s:Act_2");
        QTRY_VERIFY(f->device.state().crosspoints[7]);
        // An unknown name is refused and leaves the device as it was.
        controller.send(port, "/veskar24/scene/recall", "s:Nope");
        QTRY_VERIFY(
            controller.hasHeard(errorReply("/veskar24/scene/recall", reason::UnknownScene)));
        // The recall tells its result on the panel as a note: a box would hold
        // every later remote command until someone pressed OK.
        QVERIFY(f->prompts.messages.isEmpty());
        QCOMPARE(f->window->page().lastNote(),
                 QStringLiteral("Preset recalled: 1 change, the device matches"));
        // Undo takes back the recall by name, turning 7 off again.
        controller.send(port, "/veskar24/undo");
        QTRY_VERIFY(!f->device.state().crosspoints[7]);
        QVERIFY(f->prompts.messages.isEmpty());
        QSettings().remove(QStringLiteral("Scenes"));
    }

    // A protections file that cannot be read whole may have protected any
    // output: every remote change is refused until the operator says the
    // protections were checked, and the file is kept aside, never rewritten.
    void damagedProtectionsRefuseRemoteChanges_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is a file the store cannot read whole: cut short, not in the format, an output
        // number out of range, and empty.
        QTest::newRow("cut short") << QByteArray("VESKAR24 protected outputs\n3 1");
        QTest::newRow("garbage") << QByteArray("x=\"unterminated\n");
        QTest::newRow("out of range") << QByteArray("VESKAR24 protected outputs\n3 25\n");
        QTest::newRow("empty") << QByteArray();
    }
    void damagedProtectionsRefuseRemoteChanges() {
        QFETCH(QByteArray, bytes);
        // The fixture is rebuilt so the damaged file is in place before the window loads its
        // protections.
        f.reset();
        f = std::make_unique<PanelFixture>();
        const ProtectionStore store;
        const DeviceIdentity device("127.0.0.1", f->device.port());
        const QString path = store.pathFor(device);
        QVERIFY(QDir().mkpath(store.folder()));
        QVERIFY(writeFile(path, bytes));
        QVERIFY(f->connectAndLoad());
        QCOMPARE(f->window->remote().apply({true, 0, false}), QString());
        port = f->window->remote().port();
        f->device.clearReceived();

        // The file has moved aside under ".damaged", byte for byte. The note, the log and the
        // visible Protections Checked item tell the operator.
        QVERIFY(!QFile::exists(path));
        QFile aside(path + QStringLiteral(".damaged"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        QVERIFY(f->window->page().lastNote().contains(QStringLiteral("could not be read")));
        QVERIFY(logHas(*f->window, QStringLiteral("The protected outputs of 127.0.0.1 could not "
                                                  "be read")));
        QVERIFY(f->window->ProtectionsCheckedAction->isVisible());

        // Each from its own port: a sender is answered a few times a second.
        std::vector<std::pair<QString, QString>> sent;
        // Routes from input 1 to every fourth output, an input gain and an undo: every kind of
        // remote change is refused while the protections are unread.
        for (int output = 1; output <= ChannelsPerSide; output += 4)
            sent.emplace_back(QStringLiteral("/veskar24/route"),
                              QStringLiteral("s:d1 s:%1 i:1").arg(output));
        sent.emplace_back(QStringLiteral("/veskar24/gain/input"), QStringLiteral("s:d1 i:3"));
        sent.emplace_back(QStringLiteral("/veskar24/undo"), QString());
        std::vector<std::unique_ptr<Controller>> controllers;
        for (const auto& [address, args] : sent) {
            controllers.push_back(std::make_unique<Controller>());
            controllers.back()->send(port, address, args);
        }
        // Each sender hears exactly one reply, with the ProtectionsUnread reason, and nothing is
        // sent.
        for (const auto& c : controllers) {
            QTRY_COMPARE(c->heard().size(), std::size_t{1});
            QCOMPARE(c->heard().front().args.at(1).s, std::string(reason::ProtectionsUnread));
        }
        QVERIFY(f->sentLines().isEmpty());

        // Not yet checked, it is still unchecked after a restart.
        f->reopenWindow();
        f->aimAtSimulator();
        QVERIFY(f->connectAndLoad());
        QVERIFY(f->window->page().lastNote().contains(QStringLiteral("have not been checked")));
        // After the restart the protections are still unchecked, and the note says so.
        QVERIFY(f->window->controller().protectionsUnchecked());
        QCOMPARE(f->window->remote().apply({true, 0, false}), QString());
        port = f->window->remote().port();
        f->device.clearReceived();

        Controller controller;
        // Said, the protections it shows are the ones that count.
        f->window->ProtectionsCheckedAction->trigger();
        QVERIFY(!f->window->ProtectionsCheckedAction->isVisible());
        // Once checked, a remote route to an output that is not protected is sent.
        controller.send(port, "/veskar24/route", "s:d1 s:d1 i:1");
        QTRY_COMPARE(f->sentLines(), QStringList{"D 1>D 1On"});
        // A protection change now writes a new file holding only output 3. The ".damaged" copy
        // keeps its bytes.
        f->window->toggleProtection(3);
        QFile kept(path + QStringLiteral(".damaged"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(store.load(device, false).outputs.text(), std::string("3"));
    }

    // A flood of refusals is answered and logged a few times a second and
    // counted in one line: the log keeps what came before it.
    void refusalFloodKeepsTheLog() {
        const QString earlier = QStringLiteral("before the flood");
        // A line written before the flood must survive in the log's memory and in its file.
        f->window->eventLog().write(earlier);
        const qsizetype before = f->window->eventLog().lines().size();
        Controller flood;
        const std::vector<char> bad{'x', 0, 0, 0};
        // Twenty thousand malformed four-byte packets from one sender.
        for (int n = 0; n < 20000; ++n)
            flood.sendBytes(port, bad);
        QTRY_VERIFY(logHas(*f->window, QStringLiteral(" more refused from ") + flood.address()));
        QTest::qWait(1200); // the next second's count, if any was left
        const QStringList& lines = f->window->eventLog().lines();
        // Fewer than twenty new lines, because refusals are counted into summary lines rather than
        // logged one each. QVERIFY2 prints the count on failure.
        QVERIFY2(lines.size() - before < 20, qPrintable(QString::number(lines.size() - before)));
        QVERIFY(logHas(*f->window, earlier));
        QFile file(f->window->eventLog().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(earlier.toUtf8()));
        // The flood spans about two seconds, so at most twice the per-sender limit of answers
        // reaches it.
        QVERIFY(flood.heard().size() <= std::size_t{2 * AnswerLimit::PerSender});
    }

    // A controller's burst, as fast as a fader sends, arrives whole and in order.
    void burstArrivesInOrder() {
        // The first 500 messages turn crosspoints 0 to 499 on and the next 500 turn the same ones
        // off, so the device ends where it began.
        constexpr int Count = 1000;
        constexpr int Distinct = 500;
        QStringList expected;
        // CrosspointCommand builds the line the panel sends, compared here without its surrounding
        // whitespace.
        for (int n = 0; n < Count; ++n)
            expected
                << QString::fromStdString(CrosspointCommand(n % Distinct, n < Distinct)).trimmed();
        // The sending runs on its own thread so this thread's event loop keeps receiving. The 300
        // µs between sends is the fader's pace.
        std::thread controller([this] {
            lo_address to = lo_address_new("127.0.0.1", std::to_string(port).c_str());
            for (int n = 0; n < Count; ++n) {
                const int k = n % Distinct;
                lo_send(to, "/veskar24/route", "ssi", channelToken(crosspointInput(k)).c_str(),
                        channelToken(crosspointOutput(k)).c_str(), n < Distinct ? 1 : 0);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            lo_address_free(to);
        });
        // The thread is joined before any check, so it never outlives the test even when the wait
        // fails.
        const bool all = QTest::qWaitFor([&] { return f->sentLines().size() >= Count; }, 30000);
        controller.join();
        QVERIFY(all);
        // Exact equality shows that no message was lost, merged or reordered.
        QCOMPARE(f->sentLines(), expected);
        QTRY_VERIFY(!f->window->controller().link().Timer1().isActive());
        // Every route turned on was turned off again, so the confirmed setting is the empty
        // default.
        QCOMPARE(f->window->controller().link().confirmed(), MatrixSetting{});
        QVERIFY(f->prompts.messages.isEmpty());
    }

private:
    std::unique_ptr<PanelFixture> f;
    quint16 port = 0;
};

// Off by default; the dialog turns it on, keeps it, and tells a port it cannot have.
class TestRemoteSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Removing the RemoteControl group gives each setup test the option's defaults.
    void init() { QSettings().remove(QStringLiteral("RemoteControl")); }

    void offByDefault() {
        PanelFixture f;
        // nullopt means no port from the command line, so the stored settings alone decide.
        f.window->remote().startAtLaunch(std::nullopt);
        QVERIFY(!f.window->remote().listening());
        QCOMPARE(PanelSettings().savedRemote(), RemoteBridge::Settings{});
        QCOMPARE(RemoteBridge::Settings{}.port, quint16{9024});
    }

    void dialogTurnsItOnAndKeepsIt() {
        // Taken before the fixture opens, so the dialog can bind the port.
        const quint16 chosen = freePort();
        {
            // Scoped, so this fixture is gone before the next opens, as one run ends before the
            // next.
            PanelFixture f;
            QVERIFY(f.window->Device->actions().contains(f.window->RemoteControlAction));
            f.window->RemoteControlAction->trigger();
            RemoteDialog* dialog = f.window->remote().dialog();
            QVERIFY(dialog);
            // The dialog opens with the option off and this computer chosen, with the port box
            // disabled until the option is on.
            QVERIFY(!dialog->enabled->isChecked());
            QVERIFY(dialog->thisComputer->isChecked());
            QVERIFY(!dialog->port->isEnabled());
            dialog->enabled->setChecked(true);
            dialog->port->setValue(chosen);
            // All networks shows the warning. Going back to this computer hides it, and that is
            // the choice OK keeps.
            dialog->allNetworks->setChecked(true);
            QVERIFY(!dialog->warning->isHidden()); // said where the choice is made
            // Whole, not clipped by a dialog laid out while it was hidden.
            QTRY_VERIFY(dialog->isVisible());
            // The warning is tall enough for its wrapped text at its width and lies inside the
            // dialog.
            QVERIFY(dialog->warning->height() >=
                    dialog->warning->heightForWidth(dialog->warning->width()));
            QVERIFY(dialog->rect().contains(dialog->warning->geometry()));
            dialog->thisComputer->setChecked(true);
            QVERIFY(dialog->warning->isHidden());
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            QVERIFY(f.window->remote().listening());
            QCOMPARE(f.window->remote().listenText(), QStringLiteral("127.0.0.1:%1").arg(chosen));
            QVERIFY(logHas(*f.window,
                           QStringLiteral("Remote control listening on 127.0.0.1:%1").arg(chosen)));
        }
        // A second fixture reads the same settings and listens at the chosen port at launch.
        // Turning the option off there is kept as well.
        PanelFixture again; // the next run
        again.window->remote().startAtLaunch(std::nullopt);
        QCOMPARE(again.window->remote().listenText(), QStringLiteral("127.0.0.1:%1").arg(chosen));
        again.window->RemoteControlAction->trigger();
        RemoteDialog* dialog = again.window->remote().dialog();
        dialog->enabled->setChecked(false);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!again.window->remote().listening());
        QVERIFY(!PanelSettings().savedRemote().enabled);
    }

    void commandLineTurnsItOnForOneRun() {
        const quint16 chosen = freePort();
        PanelFixture f;
        // A command-line port listens for this run only. savedRemote stays at its default.
        f.window->remote().startAtLaunch(chosen);
        QCOMPARE(f.window->remote().listenText(), QStringLiteral("127.0.0.1:%1").arg(chosen));
        QCOMPARE(PanelSettings().savedRemote(), RemoteBridge::Settings{}); // nothing saved
        // Looking at it in the dialog and pressing OK keeps nothing either.
        f.window->RemoteControlAction->trigger();
        RemoteDialog* dialog = f.window->remote().dialog();
        QVERIFY(dialog && dialog->enabled->isChecked());
        // OK on the dialog keeps nothing either.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(f.window->remote().listening());
        QCOMPARE(PanelSettings().savedRemote(), RemoteBridge::Settings{});
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        // port is the expected remotePort. Rows with an error skip the other checks.
        QTest::newRow("absent") << QStringList{"--connect"} << false << 9024 << QString();
        QTest::newRow("default port")
            << QStringList{"--remote-control"} << true << 9024 << QString();
        QTest::newRow("port") << QStringList{"--remote-control=9100", "--connect"} << true << 9100
                              << QString();
        const QString bad = QStringLiteral("--remote-control takes a port from 1 to 65535");
        QTest::newRow("empty port") << QStringList{"--remote-control="} << false << 0 << bad;
        QTest::newRow("port 0") << QStringList{"--remote-control=0"} << false << 0 << bad;
        QTest::newRow("port too big") << QStringList{"--remote-control=65536"} << false << 0 << bad;
        QTest::newRow("not a port") << QStringList{"--remote-control=x"} << false << 0 << bad;
        // A value after a space is a separate argument: the option takes the default port and 9100
        // is not read as its value.
        QTest::newRow("separate value")
            << QStringList{"--remote-control", "9100"} << true << 9024 << QString();
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, on);
        QFETCH(int, port);
        QFETCH(QString, error);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.error, error);
        if (!error.isEmpty())
            return;
        QCOMPARE(line.remoteControl, on);
        QCOMPARE(int(line.remotePort), port);
        // The usage text names the option with its optional port.
        QVERIFY(commandLineUsage().contains(QLatin1String("--remote-control[=PORT]")));
    }

    // A flag is on only when it says "true": a hand edit that means off, or
    // means nothing, never opens every network. What is not true or false
    // is logged.
    void settingsAreStrict_data() {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("allNetworks");
        QTest::addColumn<QString>("listens"); // the address, or empty when off
        QTest::addColumn<bool>("logged");
        // Only the exact string "true" turns a flag on; "TRUE", "1" and "false " with a space do
        // not. Any value other than true or false is also logged.
        QTest::newRow("true") << "true"
                              << "true"
                              << "0.0.0.0" << false;
        QTest::newRow("false") << "true"
                               << "false"
                               << "127.0.0.1" << false;
        QTest::newRow("no") << "true"
                            << "no"
                            << "127.0.0.1" << true;
        QTest::newRow("off") << "true"
                             << "off"
                             << "127.0.0.1" << true;
        QTest::newRow("1") << "true"
                           << "1"
                           << "127.0.0.1" << true;
        QTest::newRow("false with a space") << "true"
                                            << "false "
                                            << "127.0.0.1" << true;
        QTest::newRow("garbage") << "true"
                                 << "\u00fe%x"
                                 << "127.0.0.1" << true;
        // Enabled is not "true", so nothing listens, whatever AllNetworks says.
        QTest::newRow("enabled no") << "no"
                                    << "false"
                                    << "" << true;
        QTest::newRow("enabled off") << "off"
                                     << "false"
                                     << "" << true;
        QTest::newRow("enabled TRUE") << "TRUE"
                                      << "false"
                                      << "" << true;
    }
    void settingsAreStrict() {
        QFETCH(QString, enabled);
        QFETCH(QString, allNetworks);
        QFETCH(QString, listens);
        QFETCH(bool, logged);
        const quint16 chosen = freePort();
        {
            // Scoped so the settings are written out before the fixture reads them.
            QSettings settings;
            settings.setValue(QStringLiteral("RemoteControl/Enabled"), enabled);
            settings.setValue(QStringLiteral("RemoteControl/AllNetworks"), allNetworks);
            settings.setValue(QStringLiteral("RemoteControl/Port"), chosen);
        }
        PanelFixture f;
        f.window->remote().startAtLaunch(std::nullopt);
        QCOMPARE(f.window->remote().listenText(),
                 listens.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(listens).arg(chosen));
        QCOMPARE(logHas(*f.window, QStringLiteral("neither true nor false: taken as false")),
                 logged);
    }

    void portInUseIsToldNotFatal() {
        // holder keeps its port bound for the whole test, so the panel finds it in use.
        const Controller holder; // holds its port on 127.0.0.1
        const quint16 taken = holder.address().section(u':', 1).toUShort();
        PanelFixture f;
        f.window->remote().startAtLaunch(taken);
        // The failure becomes a message to the operator, and the panel goes on without listening.
        QVERIFY(!f.window->remote().listening());
        QCOMPARE(f.prompts.messages,
                 QStringList{QStringLiteral("Remote control could not listen on 127.0.0.1:%1: "
                                            "Address already in use")
                                 .arg(taken)});
    }
};

// Two test classes in one binary need their own main. Both run under one QApplication, and OR-ing
// their results gives a nonzero status if either fails.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int status = 0;
    {
        TestRemote remote;
        status |= QTest::qExec(&remote, argc, argv);
    }
    {
        TestRemoteSetup setup;
        status |= QTest::qExec(&setup, argc, argv);
    }
    return status;
}

#include "tst_remote.moc"
