/*
 * Tests the OSC side of the remote control: how each address and argument list is checked, what
 * reaches a RecordingTarget, malformed datagrams, wire encoding, feedback to subscribers, later
 * answers, and the limits on subscribers, states, log lines and refusals. The table tests call
 * checkMessage directly, or deliver bytes through handleDatagram without a socket. The network
 * tests start a RemoteControl on a loopback port and talk to it with Controller sockets. Several
 * tests replace the clock with a counter advanced by hand, so the once-a-second rules can be
 * checked without real waiting.
 */
#include "osc_doubles.h"
#include "remote/feedback.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace veskar;
using namespace veskar::remote;
using namespace veskar::test;

class TestOscDispatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every address, its argument types, its ranges and its channel tokens.
    void check_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* address, const char* args,
                            const char* expected) {
            QTest::newRow(name) << QString::fromLatin1(address) << QString::fromLatin1(args)
                                << QString::fromLatin1(expected);
        };
        // Digital channels keep their numbers. Analogue a1 to a8 follow as 17 to 24, so a3 is
        // channel 19.
        row("route on", "/veskar24/route", "s:d12 s:a3 i:1", "route 12>19 on");
        row("route off", "/veskar24/route", "s:D1 s:A8 i:0", "route 1>24 off");
        row("route by number", "/veskar24/route", "s:24 s:1 i:1", "route 24>1 on");
        // True counts as 1 and false as 0, the same as the integers.
        row("route true", "/veskar24/route", "s:a1 s:d16 T", "route 17>16 on");
        row("route false", "/veskar24/route", "s:a1 s:d16 F", "route 17>16 off");
        // Only 0 and 1 are accepted as the route value.
        row("route value 2", "/veskar24/route", "s:d1 s:d1 i:2", "value out of range");
        row("route value -1", "/veskar24/route", "s:d1 s:d1 i:-1", "value out of range");
        // d runs only to 16 and a only to 8. Plain numbers must be 1 to 24.
        row("route d17", "/veskar24/route", "s:d17 s:d1 i:1", "unknown channel");
        row("route a9", "/veskar24/route", "s:d1 s:a9 i:1", "unknown channel");
        row("route 0", "/veskar24/route", "s:0 s:d1 i:1", "unknown channel");
        row("route 25", "/veskar24/route", "s:d1 s:25 i:1", "unknown channel");
        row("route signed", "/veskar24/route", "s:+1 s:d1 i:1", "unknown channel");
        row("route x1", "/veskar24/route", "s:x1 s:d1 i:1", "unknown channel");
        row("route empty", "/veskar24/route", "s: s:d1 i:1", "unknown channel");
        // Whitespace around a token is not trimmed, so the token is not a channel.
        row("route spaced", "/veskar24/route", "s:d1\t s:d1 i:1", "unknown channel");
        row("route float on", "/veskar24/route", "s:d12 s:a3 f:1", "route 12>19 on");
        row("route float off", "/veskar24/route", "s:d12 s:a3 f:0", "route 12>19 off");
        // A float is accepted only when it is exactly 0 or 1. NaN fails that test.
        row("route float half", "/veskar24/route", "s:d1 s:d1 f:0.5", "value out of range");
        row("route float 2", "/veskar24/route", "s:d1 s:d1 f:2", "value out of range");
        row("route float nan", "/veskar24/route", "s:d1 s:d1 f:nan", "value out of range");
        // A double argument is not accepted for a route, even though floats are.
        row("route double", "/veskar24/route", "s:d1 s:d1 d", "wrong argument types");
        row("route ints", "/veskar24/route", "i:1 i:1 i:1", "wrong argument types");
        row("route short", "/veskar24/route", "s:d1 s:d1", "wrong argument types");
        row("route long", "/veskar24/route", "s:d1 s:d1 i:1 i:1", "wrong argument types");
        row("route none", "/veskar24/route", "", "wrong argument types");
        // Input a1 is channel 17, so the selector is 16. The entry is 12 minus the gain: 12 − (−3)
        // = 15.
        row("input gain", "/veskar24/gain/input", "s:a1 i:-3", "gain 16 entry 15");
        // Output selectors follow the 24 input selectors: output a1 is 24 + 16 = 40. Entry 12 − 6
        // = 6.
        row("output gain", "/veskar24/gain/output", "s:a1 i:6", "gain 40 entry 6");
        // +12 is entry 0 and −12 is entry 24, so the accepted range is −12 to 12.
        row("gain +12", "/veskar24/gain/output", "s:d1 i:12", "gain 24 entry 0");
        row("gain -12", "/veskar24/gain/input", "s:d1 i:-12", "gain 0 entry 24");
        row("gain 13", "/veskar24/gain/input", "s:d1 i:13", "value out of range");
        row("gain -13", "/veskar24/gain/output", "s:d1 i:-13", "value out of range");
        row("gain huge", "/veskar24/gain/output", "s:d1 i:2147483647", "value out of range");
        row("gain unknown channel", "/veskar24/gain/input", "s:a0 i:0", "unknown channel");
        row("gain as text", "/veskar24/gain/input", "s:d1 s:-3", "wrong argument types");
        // A float holding a whole number is read like the integer: entry 12 − (−3) = 15.
        row("gain float", "/veskar24/gain/input", "s:d1 f:-3", "gain 0 entry 15");
        row("gain float +12", "/veskar24/gain/output", "s:a8 f:12", "gain 47 entry 0");
        row("gain float fraction", "/veskar24/gain/input", "s:d1 f:-2.5", "value out of range");
        row("gain float 13", "/veskar24/gain/input", "s:d1 f:13", "value out of range");
        row("gain float inf", "/veskar24/gain/input", "s:d1 f:inf", "value out of range");
        // 3e9 is beyond the int range and is refused rather than wrapped.
        row("gain float huge", "/veskar24/gain/input", "s:d1 f:3e9", "value out of range");
        row("gain true", "/veskar24/gain/input", "s:d1 T", "wrong argument types");
        row("gain alone", "/veskar24/gain", "s:d1 i:0", "unknown address");
        row("go", "/veskar24/scene/go", "", "go");
        row("next", "/veskar24/scene/next", "", "next");
        row("previous", "/veskar24/scene/previous", "", "previous");
        // Go takes no argument, or a press of 1 given as an integer, float or true.
        row("go pressed", "/veskar24/scene/go", "i:1", "go");
        row("go pressed as float", "/veskar24/scene/go", "f:1", "go");
        row("go pressed as true", "/veskar24/scene/go", "T", "go");
        // 0 or false is a release, which the perform table shows reaches the target as nothing.
        row("go let go", "/veskar24/scene/go", "f:0", "released");
        row("go let go as false", "/veskar24/scene/go", "F", "released");
        row("go with 2", "/veskar24/scene/go", "i:2", "value out of range");
        row("go with text", "/veskar24/scene/go", "s:1", "wrong argument types");
        row("go with two", "/veskar24/scene/go", "i:1 i:1", "wrong argument types");
        row("subscribe pressed", "/veskar24/subscribe", "f:1", "subscribe");
        row("recall", "/veskar24/scene/recall", "s:Act_2", "recall Act_2");
        row("recall no name", "/veskar24/scene/recall", "", "wrong argument types");
        row("recall number", "/veskar24/scene/recall", "i:2", "wrong argument types");
        // These names are refused while the message is checked, before any target is asked.
        row("recall empty", "/veskar24/scene/recall", "s:", "unknown scene");
        row("recall path", "/veskar24/scene/recall", "s:../etc/passwd", "unknown scene");
        row("recall hidden", "/veskar24/scene/recall", "s:.hidden", "unknown scene");
        row("refresh", "/veskar24/refresh", "", "refresh");
        row("undo", "/veskar24/undo", "", "undo");
        row("undo with argument", "/veskar24/undo", "s:x", "wrong argument types");
        row("subscribe", "/veskar24/subscribe", "", "subscribe");
        row("unsubscribe", "/veskar24/unsubscribe", "", "unsubscribe");
        row("subscribe to a port", "/veskar24/subscribe", "i:9100", "subscribe 9100");
        row("unsubscribe a port", "/veskar24/unsubscribe", "i:65535", "unsubscribe 65535");
        // A port must fit in 16 bits: 0 to 65535 here, with 65536 and −5 refused.
        row("subscribe port too big", "/veskar24/subscribe", "i:65536", "value out of range");
        row("subscribe negative port", "/veskar24/subscribe", "i:-5", "value out of range");
        // A port argument is only taken by subscribe and unsubscribe. Elsewhere the address's
        // range check refuses it.
        row("port for another address", "/veskar24/refresh", "i:9100", "value out of range");
        row("unknown", "/veskar24/mute", "", "unknown address");
        row("other program", "/foo/bar", "i:1", "unknown address");
        // The prefix is matched exactly and case-sensitively. Patterns, and paths with extra
        // segments, are not expanded.
        row("wrong case", "/VESKAR24/refresh", "", "unknown address");
        row("pattern", "/veskar24/*", "", "unknown address");
        row("trailing slash", "/veskar24/refresh/", "", "unknown address");
        // A device by its name; the addresses of the panel as a whole take none.
        row("named route", "/veskar24/Stage/route", "s:d12 s:a3 i:1", "Stage: route 12>19 on");
        row("named input gain", "/veskar24/FOH-2/gain/input", "s:a1 i:-3",
            "FOH-2: gain 16 entry 15");
        row("named output gain", "/veskar24/b_1/gain/output", "s:a1 f:6", "b_1: gain 40 entry 6");
        row("named refresh", "/veskar24/Stage/refresh", "", "Stage: refresh");
        row("named undo", "/veskar24/Stage/undo", "T", "Stage: undo");
        row("named undo let go", "/veskar24/Stage/undo", "i:0", "Stage: released");
        row("named route checked", "/veskar24/Stage/route", "s:d17 s:a3 i:1", "unknown channel");
        row("named route types", "/veskar24/Stage/route", "s:d1 s:a3", "wrong argument types");
        row("named undo argument", "/veskar24/Stage/undo", "s:x", "wrong argument types");
        row("named gain alone", "/veskar24/Stage/gain", "s:d1 i:0", "unknown address");
        // Scene and subscription addresses belong to the panel as a whole and are unknown under a
        // name.
        row("named scene go", "/veskar24/Stage/scene/go", "", "unknown address");
        row("named subscribe", "/veskar24/Stage/subscribe", "", "unknown address");
        row("named trailing slash", "/veskar24/Stage/route/", "s:d1 s:a3 i:1", "unknown address");
        row("two names", "/veskar24/a/b/route", "s:d1 s:a3 i:1", "unknown address");
        // A segment that is present but cannot be a name is refused as an unknown device, not as
        // an unknown address.
        row("empty name", "/veskar24//route", "s:d1 s:a3 i:1", "unknown device");
        // A 17-character name is refused.
        row("name too long", "/veskar24/ABCDEFGHIJKLMNOPQ/undo", "", "unknown device");
        row("name spaced", "/veskar24/Front House/undo", "", "unknown device");
        row("name pattern", "/veskar24/*/undo", "", "unknown device");
        row("name dot dot", "/veskar24/../undo", "", "unknown device");
        // A segment that is itself an address word is read as an address, in any case, so the
        // address is unknown.
        row("name an address word", "/veskar24/scene/refresh", "", "unknown address");
        row("name an address word in capitals", "/veskar24/Gain/undo", "", "unknown address");
        // A name holding non-ASCII bytes is refused.
        row("name non-ASCII", "/veskar24/B\xc3\xbchne/undo", "", "unknown device");
    }
    void check() {
        QFETCH(QString, address);
        QFETCH(QString, args);
        QFETCH(QString, expected);
        // checkMessage alone, without any target, so only the message's own validity is tested
        // here.
        QCOMPARE(describe(checkMessage({address.toStdString(), arguments(args)})), expected);
    }

    // What the target gets, or why nothing reaches it.
    void perform_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char* name, const char* address, const char* args,
                            const char* state, const char* done, const char* refusal) {
            QTest::newRow(name) << QString::fromLatin1(address) << QString::fromLatin1(args)
                                << QString::fromLatin1(state) << QString::fromLatin1(done)
                                << QString::fromLatin1(refusal);
        };
        row("route", "/veskar24/route", "s:d1 s:a3 i:1", "", "route 1>19 on", "");
        row("route not connected", "/veskar24/route", "s:d1 s:a3 i:1", "offline", "",
            "not connected");
        row("route busy", "/veskar24/route", "s:d1 s:a3 i:1", "busy", "", "busy");
        // a3 is channel 19, the protected output.
        row("route to protected", "/veskar24/route", "s:d1 s:a3 i:1", "protect 19", "",
            "protected output");
        // Protection covers outputs only, so channel 19 as an input still routes.
        row("route from protected number", "/veskar24/route", "s:a3 s:d1 i:1", "protect 19",
            "route 19>1 on", "");
        row("output gain protected", "/veskar24/gain/output", "s:a3 i:1", "protect 19", "",
            "protected output");
        // Input a3 has selector 18, and gain 1 is entry 12 − 1 = 11. Only output gains are
        // blocked.
        row("input gain of that number", "/veskar24/gain/input", "s:a3 i:1", "protect 19",
            "gain 18 entry 11", "");
        row("gain not connected", "/veskar24/gain/input", "s:d1 i:0", "offline", "",
            "not connected");
        row("refresh", "/veskar24/refresh", "", "", "refresh", "");
        row("refresh not connected", "/veskar24/refresh", "", "offline", "", "not connected");
        row("undo", "/veskar24/undo", "", "", "undo", "");
        row("nothing to undo", "/veskar24/undo", "", "undo nothing to undo", "", "nothing to undo");
        row("go", "/veskar24/scene/go", "", "", "go", "");
        row("go not connected", "/veskar24/scene/go", "", "offline", "", "not connected");
        // A release does nothing and is not refused.
        row("go let go", "/veskar24/scene/go", "f:0", "", "", "");
        row("undo let go", "/veskar24/undo", "i:0", "undo nothing to undo", "", "");
        // Moving the selection is allowed while the device is offline.
        row("next not connected", "/veskar24/scene/next", "", "offline", "next", "");
        row("recall unknown", "/veskar24/scene/recall", "s:nope", "scene unknown scene", "",
            "unknown scene");
        // The channel is checked before the connection state, so the channel reason is the one
        // given.
        row("unknown channel first", "/veskar24/route", "s:d99 s:a3 i:1", "offline", "",
            "unknown channel");
    }
    void perform() {
        QFETCH(QString, address);
        QFETCH(QString, args);
        QFETCH(QString, state);
        QFETCH(QString, done);
        QFETCH(QString, refusal);
        RecordingTarget target;
        target.accepts = state != QLatin1String("offline");
        target.isBusy = state == QLatin1String("busy");
        // mid(8) skips "protect " and keeps the number. The undo and scene cases skip their own
        // word and its space in the same way.
        if (state.startsWith(QLatin1String("protect ")))
            target.protectedOutput = state.mid(8).toInt();
        if (state.startsWith(QLatin1String("undo ")))
            target.undoAnswer = state.mid(5).toStdString();
        if (state.startsWith(QLatin1String("scene ")))
            target.sceneAnswer = state.mid(6).toStdString();
        RemoteControl control(target);
        const std::vector<char> bytes = encodeOsc({address.toStdString(), arguments(args)});
        control.handleDatagram(bytes.data(), bytes.size(), {INADDR_LOOPBACK, 5000});
        QCOMPARE(target.done.join(u','), done);
        // A refusal is logged as the address, a space and the reason.
        QCOMPARE(target.refusals.join(u','),
                 refusal.isEmpty() ? QString() : address + u' ' + refusal);
    }

    // Bytes that are no OSC message never reach the target.
    void malformed_data() {
        // The address column is what is logged with the refusal. It is empty when no address could
        // be read.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QByteArray() << QString();
        // 16 bytes hold the 14-character address and its padding, with no type tag string after
        // it.
        QTest::newRow("no type tags")
            << QByteArray("/veskar24/undo\0\0", 16) << QStringLiteral("/veskar24/undo");
        // No terminating zero, so even the address cannot be read.
        QTest::newRow("unpadded address") << QByteArray("/veskar24/undo") << QString();
        // 20 address bytes + 4 padding + ",si\0" + "d1\0\0" make 32. The declared integer is
        // missing.
        QTest::newRow("int cut short")
            << QByteArray("/veskar24/gain/input\0\0\0\0,si\0d1\0\0\0\0", 32)
            << QStringLiteral("/veskar24/gain/input");
        // 22 + 2 padding + ",s\0\0" + "abcd" make 32. The string has no terminator inside the
        // datagram.
        QTest::newRow("string unterminated")
            << QByteArray("/veskar24/scene/recall\0\0,s\0\0abcd", 32)
            << QStringLiteral("/veskar24/scene/recall");
        // A bundle is not unpacked. It is refused like any other malformed datagram.
        QTest::newRow("bundle") << QByteArray("#bundle\0\0\0\0\0\0\0\0\1", 16)
                                << QStringLiteral("#bundle");
        // Q is not a type tag the decoder reads.
        QTest::newRow("unknown type")
            << QByteArray("/veskar24/undo\0\0,Q\0\0", 20) << QStringLiteral("/veskar24/undo");
    }
    void malformed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, address);
        RecordingTarget target;
        RemoteControl control(target);
        control.handleDatagram(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                               {INADDR_LOOPBACK, 5000});
        QVERIFY(target.done.isEmpty());
        QCOMPARE(target.refusals, QStringList{address + QStringLiteral(" malformed message")});
    }

    void messagesSurviveTheWire() {
        const OscMessage m{"/veskar24/route",
                           {OscArgument::string("d12"), OscArgument::string(std::string(300, 'x')),
                            OscArgument::integer(-7), OscArgument::real(-2.5F)}};
        const std::vector<char> bytes = encodeOsc(m);
        // An OSC message is always a multiple of 4 bytes long.
        QCOMPARE(bytes.size() % 4, std::size_t{0});
        QCOMPARE(decodeOsc(bytes.data(), bytes.size()).message, std::optional(m));
    }

    // Every confirmed change is told once, in the words a controller sends.
    void feedbackTellsEachChange() {
        MatrixSetting before;
        MatrixSetting after;
        after.crosspoints[443] = 1;               // D12 to A3
        after.gains[16] = 15;                     // input A1 at -3
        after.gains[40] = 0;                      // output A1 at +12
        before.gains[5] = 3, after.gains[5] = -1; // no entry: nothing to tell
        std::vector<OscMessage> expected{
            {"/veskar24/route",
             {OscArgument::string("d12"), OscArgument::string("a3"), OscArgument::integer(1)}},
            {"/veskar24/gain/input", {OscArgument::string("a1"), OscArgument::integer(-3)}},
            {"/veskar24/gain/output", {OscArgument::string("a1"), OscArgument::integer(12)}},
        };
        // Changes come out as routes first, then input gains, then output gains, each in the words
        // a controller sends. Gain entries are told as values: 15 → −3, 0 → +12.
        QCOMPARE(changeFeedback(before, after), expected);
        // A device name goes in right after the prefix.
        for (OscMessage& m : expected)
            m.address.insert(AddressPrefix.size(), "Stage/");
        QCOMPARE(changeFeedback(before, after, "Stage"), expected);
        QCOMPARE(connectedFeedback(false, "Stage"),
                 (OscMessage{"/veskar24/Stage/connected", {OscArgument::integer(0)}}));
        // Equal settings give no feedback.
        QVERIFY(changeFeedback(after, after).empty());
    }

    // An undo or a scene starts its procedure and returns; a refusal found
    // once it has waited goes back to the sender then, logged as any refusal.
    // One done, or one that ends after remote control stopped, answers nothing.
    void laterAnswersGoBackToTheSender_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("ending"); // the refusal it ends with, or empty
        QTest::addColumn<bool>("stopped");   // remote control stopped and started meanwhile
        QTest::newRow("nothing to undo after the wait") << "/veskar24/undo"
                                                        << ""
                                                        << "nothing to undo" << false;
        QTest::newRow("go did not finish") << "/veskar24/scene/go"
                                           << ""
                                           << "scene not recalled" << false;
        QTest::newRow("recall did not finish") << "/veskar24/scene/recall"
                                               << "s:Act_2"
                                               << "scene not recalled" << false;
        QTest::newRow("undo done") << "/veskar24/undo"
                                   << ""
                                   << "" << false;
        QTest::newRow("remote control stopped meanwhile") << "/veskar24/undo"
                                                          << ""
                                                          << "nothing to undo" << true;
    }
    void laterAnswersGoBackToTheSender() {
        QFETCH(QString, address);
        QFETCH(QString, args);
        QFETCH(QString, ending);
        QFETCH(bool, stopped);
        RecordingTarget target;
        RemoteControl control(target);
        // Port 0 asks for any free port, which control.port() reports. An empty string means the
        // start succeeded.
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller sender;
        deliver(control, {address.toStdString(), arguments(args)}, sender.endpoint());
        // The undo or scene was started once and recorded. Its answer is still pending.
        QCOMPARE(target.done.size(), 1);
        // Loopback delivers within the send: nothing was answered yet.
        QVERIFY(sender.received().empty());
        QVERIFY(target.refusals.isEmpty());
        // A stop and a restart in between: the answer that belongs to the first run must not reach
        // the sender.
        if (stopped) {
            control.stop();
            QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        }
        // An empty ending means the procedure succeeded, so nothing is answered.
        target.endsRefused(ending.toStdString());
        const bool told = !ending.isEmpty() && !stopped;
        QCOMPARE(sender.received(), told ? std::vector<OscMessage>{errorReply(address.toStdString(),
                                                                              ending.toStdString())}
                                         : std::vector<OscMessage>{});
        QCOMPARE(target.refusals, told ? QStringList{address + u' ' + ending} : QStringList{});
    }

    // Senders that subscribe and unsubscribe as fast as they can cost work
    // in proportion to what they send, not to what they sent before: each
    // is given the whole state once a second at most, and one that comes
    // back within the second hears it when the second is over.
    void subscribeFloodIsBounded_data() {
        QTest::addColumn<int>("pairs");
        QTest::newRow("1 pair each") << 1;
        QTest::newRow("30 pairs each") << 30;
        QTest::newRow("300 pairs each") << 300;
    }
    void subscribeFloodIsBounded() {
        QFETCH(int, pairs);
        RecordingTarget target;
        target.setting = MatrixSetting{};
        // Neutral gains are still told: every one of the gains is part of the state.
        target.setting->gains.fill(NeutralGainEntry);
        // Input 1 to every output, so 24 routes are on.
        for (int output = 1; output <= ChannelsPerSide; ++output)
            target.setting->crosspoints[static_cast<std::size_t>(crosspointIndex(1, output))] = 1;
        target.selected = "Act 2";
        // connected + 24 routes + every gain + the selected scene.
        const std::size_t stateSize = 1 + ChannelsPerSide + GainCount + 1;
        RemoteControl control(target);
        std::int64_t clock = 0;
        // The clock is in milliseconds and moves only when the test advances it.
        control.setClock([&clock] { return clock; });
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        std::vector<std::unique_ptr<Controller>> senders;
        for (std::size_t n = 0; n < RemoteControl::SubscriberLimit; ++n)
            senders.push_back(std::make_unique<Controller>());
        const OscMessage subscribe{"/veskar24/subscribe", {}};
        const OscMessage unsubscribe{"/veskar24/unsubscribe", {}};
        // A pair from every sender each 10 ms.
        for (int m = 0; m < pairs; ++m) {
            if (m > 0)
                clock += 10;
            for (const auto& sender : senders) {
                deliver(control, subscribe, sender->endpoint());
                deliver(control, unsubscribe, sender->endpoint());
            }
        }
        const RemoteControl::Counts& counts = control.counts();
        const std::uint64_t perSecond = senders.size();
        // For 300 pairs the clock reaches 2990, so each sender may be sent at most 2990 / 1000 + 1
        // = 3 states.
        QVERIFY2(counts.states <= perSecond * static_cast<std::uint64_t>(clock / 1000 + 1),
                 qPrintable(QString::number(counts.states)));
        // Nothing but those states, and nothing waits for an endpoint gone.
        QCOMPARE(counts.sent + counts.queued, counts.states * stateSize);
        // Each sender's last message was an unsubscribe, so none remain.
        QVERIFY(control.subscribers().empty());

        // Subscribing again within a second of its state, each is told it
        // once that second is over, as it is then, and once only.
        for (const auto& sender : senders) {
            sender->forget();
            deliver(control, subscribe, sender->endpoint());
        }
        QCOMPARE(control.subscribers().size(), senders.size());
        const std::uint64_t told = counts.states;
        // Real time passes but the fake clock does not, so the held-back states must still wait.
        QTest::qWait(60);
        QCOMPARE(counts.states, told);
        for (const auto& sender : senders)
            QVERIFY(sender->heard().empty());
        // Advancing the clock by one interval lets the held-back states go. QTRY runs the event
        // loop until they arrive.
        clock += RemoteControl::StateInterval.count();
        for (const auto& sender : senders) {
            QTRY_COMPARE(sender->heard().size(), stateSize);
            QCOMPARE(sender->heard().front(), connectedFeedback(true));
            QCOMPARE(sender->heard().back(), selectedFeedback("Act 2"));
        }
        // Exactly one more state per sender.
        QCOMPARE(counts.states, told + senders.size());
        QTest::qWait(60);
        for (const auto& sender : senders)
            QCOMPARE(sender->heard().size(), stateSize);
    }

    // A sender that subscribes, unsubscribes and subscribes again, for its
    // own port or another of its computer's, is given the whole state once a
    // second at most; what it asked for sooner comes when the second is over.
    void theStateGoesToASenderOnceASecond() {
        RecordingTarget target;
        target.setting = MatrixSetting{};
        target.setting->gains.fill(NeutralGainEntry);
        // No route is on and no scene is selected, so the state is connected plus every gain.
        const std::size_t stateSize = 1 + GainCount;
        RemoteControl control(target);
        std::int64_t clock = 0;
        control.setClock([&clock] { return clock; });
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller sender;
        Controller elsewhere; // another port of the sender's computer
        const OscMessage forElsewhere{"/veskar24/subscribe",
                                      {OscArgument::integer(elsewhere.endpoint().port)}};
        deliver(control, {"/veskar24/subscribe", {}}, sender.endpoint());
        QTRY_COMPARE(sender.heard().size(), stateSize);
        deliver(control, {"/veskar24/unsubscribe", {}}, sender.endpoint());
        // Subscribing for another port of the same computer counts against the same sender's
        // once-a-second limit.
        deliver(control, forElsewhere, sender.endpoint());
        deliver(control,
                {"/veskar24/unsubscribe", {OscArgument::integer(elsewhere.endpoint().port)}},
                sender.endpoint());
        deliver(control, forElsewhere, sender.endpoint());
        QTest::qWait(60);
        QVERIFY(elsewhere.heard().empty());
        // Only the first subscription's state has been sent so far.
        QCOMPARE(control.counts().states, std::uint64_t{1});
        clock += RemoteControl::StateInterval.count();
        // Once the second is over, the last subscription for `elsewhere` gets the state.
        QTRY_COMPARE(elsewhere.heard().size(), stateSize);
        QCOMPARE(control.counts().states, std::uint64_t{2});
        // The sender got nothing beyond its first state.
        QCOMPARE(sender.heard().size(), stateSize);
    }

    // Senders subscribing and unsubscribing as fast as they can write no
    // more lines to the log than refusals do: a few a second each, 50 in all;
    // the rest are counted, and refusals keep a budget of their own.
    void subscriptionLinesAreLimited() {
        RecordingTarget target;
        RemoteControl control(target);
        std::int64_t clock = 0;
        control.setClock([&clock] { return clock; });
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        std::vector<std::unique_ptr<Controller>> senders;
        for (std::size_t n = 0; n < RemoteControl::SubscriberLimit; ++n)
            senders.push_back(std::make_unique<Controller>());
        // 100 pairs a second, 10 ms apart on the fake clock, for 3 seconds.
        constexpr int Seconds = 3;
        constexpr int PairsPerSecond = 100;
        for (int m = 0; m < Seconds * PairsPerSecond; ++m) {
            if (m > 0)
                clock += 1000 / PairsPerSecond;
            for (const auto& sender : senders) {
                deliver(control, {"/veskar24/subscribe", {}}, sender->endpoint());
                deliver(control, {"/veskar24/unsubscribe", {}}, sender->endpoint());
            }
        }
        const int sent = 2 * Seconds * PairsPerSecond * static_cast<int>(senders.size());
        // At most AnswerLimit::InAll lines for each second that has started: 3 seconds plus the
        // first.
        QVERIFY2(target.subscriptionLines <= AnswerLimit::InAll * (Seconds + 1),
                 qPrintable(QString::number(target.subscriptionLines)));
        // The budget is used in full before lines are only counted.
        QVERIFY(target.subscriptionLines >= AnswerLimit::InAll);
        // The subscription lines have used their budget, but this refusal is still logged, so
        // refusals have a budget of their own.
        deliver(control, {"/veskar24/mute", {}}, senders.front()->endpoint());
        QCOMPARE(target.refusals, QStringList{"/veskar24/mute unknown address"});
        // Stopping reports the counted lines through subscriptionsCounted.
        control.stop(); // tells what it counted
        // Every subscribe and unsubscribe is either logged or counted.
        QCOMPARE(target.subscriptionLines + target.subscriptionLinesCounted, sent);
    }

    // Subscribers hear the feedback, up to the limit; one subscription each,
    // however often it is asked for.
    void subscribersAreBounded() {
        RecordingTarget target;
        RemoteControl control(target);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        std::vector<std::unique_ptr<Controller>> controllers;
        // <= makes SubscriberLimit + 1 controllers, so the last one is one too many.
        for (std::size_t n = 0; n <= RemoteControl::SubscriberLimit; ++n) {
            controllers.push_back(std::make_unique<Controller>());
            controllers.back()->send(control.port(), {"/veskar24/subscribe", {}});
        }
        // A repeat from a subscriber is a renewal. It takes no new place and causes no refusal.
        controllers.front()->send(control.port(), {"/veskar24/subscribe", {}});
        QTRY_COMPARE(target.refusals.size(), 1);
        QCOMPARE(target.refusals.front(),
                 QStringLiteral("/veskar24/subscribe too many subscribers"));
        QCOMPARE(control.subscribers().size(), RemoteControl::SubscriberLimit);

        MatrixSetting after;
        after.crosspoints[0] = 1;
        // From the default setting to this one: input d1 to output d1 goes on.
        control.tellChange({}, after);
        control.tellConnected(true);
        control.tellConnected(true); // no change: not told again
        const OscMessage route{
            "/veskar24/route",
            {OscArgument::string("d1"), OscArgument::string("d1"), OscArgument::integer(1)}};
        const std::vector<OscMessage> subscribed{connectedFeedback(true), route,
                                                 connectedFeedback(true)};
        // Loopback delivers within the send: everything is there now.
        QCOMPARE(controllers.front()->received().size(), std::size_t{4});
        for (std::size_t n = 1; n < RemoteControl::SubscriberLimit; ++n)
            QCOMPARE(controllers[n]->received(), subscribed);
        // The refused controller gets only the error reply and no feedback.
        QCOMPARE(
            controllers.back()->received(),
            std::vector<OscMessage>{errorReply("/veskar24/subscribe", reason::TooManySubscribers)});

        controllers[1]->send(control.port(), {"/veskar24/unsubscribe", {}});
        QTRY_COMPARE(control.subscribers().size(), RemoteControl::SubscriberLimit - 1);
        control.tellScene("Act 2");
        // After the unsubscribe, the scene reaches the others but not controller 1.
        QCOMPARE(controllers[2]->received(), std::vector<OscMessage>{sceneFeedback("Act 2")});
        QVERIFY(controllers[1]->received().empty());
    }

    // A refusal that reaches another remote control is a reply: never
    // answered, so one forged datagram cannot start an endless exchange.
    // Nor is a datagram from the panel's own address and port.
    void repliesAreNeverAnswered() {
        RecordingTarget targetA;
        RecordingTarget targetB;
        RemoteControl a(targetA);
        RemoteControl b(targetB);
        QCOMPARE(a.start(RemoteControl::ThisComputer, 0), std::string());
        QCOMPARE(b.start(RemoteControl::ThisComputer, 0), std::string());
        // As if B had sent A an unknown address: A refuses, to B.
        deliver(a, {"/veskar24/mute", {}}, {INADDR_LOOPBACK, b.port()});
        QCOMPARE(targetA.refusals, QStringList{"/veskar24/mute unknown address"});
        // Time for any answer from B to arrive.
        QTest::qWait(100);
        QVERIFY(targetB.refusals.isEmpty());
        QCOMPARE(targetA.refusals.size(), 1);
        // From its own address, nothing is answered or logged.
        deliver(a, {"/veskar24/mute", {}}, {INADDR_LOOPBACK, a.port()});
        QCOMPARE(targetA.refusals.size(), 1);
        // Each feedback or error address is silently ignored, with or without an argument, even
        // under a name that cannot be a device.
        for (const char* reply : {"/veskar24/error", "/veskar24/connected", "/veskar24/scene",
                                  "/veskar24/scene/selected", "/veskar24/Stage/connected",
                                  "/veskar24/Front House/connected", "/veskar24/Stage/scene"}) {
            Controller controller;
            controller.send(a.port(), {reply, {OscArgument::string("x")}});
            controller.send(a.port(), {reply, {}});
            QTest::qWait(20);
            QVERIFY(controller.received().empty());
        }
        QCOMPARE(targetA.refusals.size(), 1);
    }

    // Two panels each subscribed to the other (one forged subscribe each):
    // a change on one is copied to the other once, and what comes back as
    // an echo of its own feedback is not answered again.
    void feedbackEchoesAreNotAnswered() {
        RecordingTarget targetA;
        RecordingTarget targetB;
        targetA.setting = MatrixSetting{};
        targetA.setting->gains.fill(-1); // only the route is told
        // Both targets start from the same setting.
        targetB.setting = targetA.setting;
        RemoteControl a(targetA);
        RemoteControl b(targetB);
        QCOMPARE(a.start(RemoteControl::ThisComputer, 0), std::string());
        QCOMPARE(b.start(RemoteControl::ThisComputer, 0), std::string());
        // Forged subscribes: each panel now sends its feedback to the other's port.
        deliver(a, {"/veskar24/subscribe", {}}, {INADDR_LOOPBACK, b.port()});
        deliver(b, {"/veskar24/subscribe", {}}, {INADDR_LOOPBACK, a.port()});
        const MatrixSetting before = *targetA.setting;
        targetA.setting->crosspoints[443] = 1;
        *targetB.setting = *targetA.setting; // B carries the copy out
        // A's feedback makes B perform the route. B's own change feedback then reaches A, and A
        // performs it once too.
        a.tellChange(before, *targetA.setting);
        b.tellChange(before, *targetB.setting);
        QTRY_VERIFY(targetB.done.contains("route 12>19 on"));
        // Time for a loop to show itself if echoes were answered.
        QTest::qWait(300);
        QCOMPARE(targetB.done, QStringList{"route 12>19 on"});
        QCOMPARE(targetA.done, QStringList{"route 12>19 on"});
    }

    // Each sender is answered a few times a second; the rest is counted.
    void refusalsAreLimitedPerSender() {
        RecordingTarget target;
        RemoteControl control(target);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller flood;
        Controller other;
        for (int n = 0; n < 2000; ++n)
            deliver(control, {"/veskar24/mute", {}}, flood.endpoint());
        deliver(control, {"/veskar24/mute", {}}, other.endpoint());
        // The flooding sender used its PerSender answers. The other sender still had its own.
        QCOMPARE(target.refusals.size(), AnswerLimit::PerSender + 1);
        QCOMPARE(flood.received().size(), std::size_t{AnswerLimit::PerSender});
        QCOMPARE(other.received().size(), std::size_t{1});
        // The excess is counted and reported later, so the test polls for it.
        QTRY_COMPARE(target.counted, 2000 - AnswerLimit::PerSender);
    }

    // A new subscriber hears the whole state: connected, every route on,
    // every gain, the selected scene; a renewal only that the panel is there.
    void subscriberHearsTheState() {
        RecordingTarget target;
        target.setting = MatrixSetting{};
        target.setting->gains.fill(NeutralGainEntry);
        target.setting->crosspoints[443] = 1;
        target.setting->gains[40] = 6;
        target.selected = "Act 2";
        RemoteControl control(target);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        Controller listener;
        Controller sender;
        // ,i PORT: the feedback goes to another port of the sender's computer.
        sender.send(control.port(),
                    {"/veskar24/subscribe", {OscArgument::integer(listener.endpoint().port)}});
        // 51 = connected + 1 route + 48 gains + the selected scene.
        QTRY_VERIFY_WITH_TIMEOUT(listener.heard().size() >= 51, 1000);
        const std::vector<OscMessage> heard = listener.heard();
        listener.forget();
        QCOMPARE(heard.size(), std::size_t{51});
        QCOMPARE(heard.front(), connectedFeedback(true));
        // Routes are told before gains.
        QCOMPARE(heard[1], route("d12", "a3", 1));
        // The first gain told is input d1 at its neutral 0.
        QCOMPARE(heard[2], (OscMessage{"/veskar24/gain/input",
                                       {OscArgument::string("d1"), OscArgument::integer(0)}}));
        QVERIFY(std::find(heard.begin(), heard.end(),
                          OscMessage{"/veskar24/gain/output",
                                     {OscArgument::string("a1"), OscArgument::integer(6)}}) !=
                heard.end());
        QCOMPARE(heard.back(), selectedFeedback("Act 2"));
        // The feedback goes to the port asked for, not to the subscribing port.
        QVERIFY(sender.received().empty());

        sender.send(control.port(),
                    {"/veskar24/subscribe", {OscArgument::integer(listener.endpoint().port)}});
        // A renewal gets only the connected message, not the whole state again.
        QTRY_COMPARE(listener.heard(), std::vector<OscMessage>{connectedFeedback(true)});
        listener.forget();
        QCOMPARE(control.subscribers().size(), std::size_t{1});

        // A route already set answers with its feedback; Next tells the selection.
        deliver(control, route("d12", "a3", 1), listener.endpoint());
        QVERIFY(target.done.contains("route 12>19 on"));
        QTRY_COMPARE(listener.heard(), std::vector<OscMessage>{route("d12", "a3", 1)});
        listener.forget();
        // From the port that subscribed for another, the answer goes there.
        deliver(control, route("d12", "a4", 0), sender.endpoint());
        QTRY_COMPARE(listener.heard(), std::vector<OscMessage>{route("d12", "a4", 0)});
        listener.forget();
        target.selected = "Act 3";
        deliver(control, {"/veskar24/scene/next", {}}, sender.endpoint());
        QTRY_COMPARE(listener.heard(), std::vector<OscMessage>{selectedFeedback("Act 3")});
        // Both the subscribed port and the sender hear the new selection.
        QTRY_COMPARE(sender.heard(), std::vector<OscMessage>{selectedFeedback("Act 3")});
    }

    // A subscription not renewed lapses; one whose port refuses ends at once.
    void subscriptionsEnd() {
        RecordingTarget target;
        RemoteControl control(target);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        // A short lapse, so that the quiet subscriber ends within the loop below.
        control.setSubscriptionLapse(std::chrono::milliseconds(200));
        Controller renewing;
        Controller quiet;
        renewing.send(control.port(), {"/veskar24/subscribe", {}});
        quiet.send(control.port(), {"/veskar24/subscribe", {}});
        QTRY_COMPARE(control.subscribers().size(), std::size_t{2});
        QElapsedTimer clock;
        clock.start();
        // Renewing every 50 ms keeps the 200 ms lapse from running out.
        while (clock.elapsed() < 600) {
            renewing.send(control.port(), {"/veskar24/subscribe", {}});
            QTest::qWait(50);
        }
        QCOMPARE(control.subscribers(), std::vector<Endpoint>{renewing.endpoint()});
        QCOMPARE(target.ended, QStringList{QString::fromStdString(quiet.endpoint().text()) +
                                           QStringLiteral(" lapsed")});

        // Restored so that only the refused port, not a lapse, ends the renewing subscriber.
        control.setSubscriptionLapse(RemoteControl::SubscriptionLapse);
        renewing.close(); // gone: its port refuses the next feedback
        // Sending this feedback to the closed port is what ends its subscription.
        control.tellScene("Act 1");
        QTRY_VERIFY(control.subscribers().empty());
        QCOMPARE(target.ended.last(),
                 QString::fromStdString(renewing.endpoint().text()) + QStringLiteral(" refused"));
    }

    // Listening on this computer only, a subscriber elsewhere is refused and
    // sent nothing.
    void loopbackTakesOnlyLoopbackSubscribers() {
        RecordingTarget target;
        RemoteControl control(target);
        QCOMPARE(control.start(RemoteControl::ThisComputer, 0), std::string());
        deliver(control, {"/veskar24/subscribe", {}}, {0xC0000201, 5000}); // 192.0.2.1
        QVERIFY(control.subscribers().empty());
        // Refused because the control listens on this computer only and the sender is elsewhere.
        QCOMPARE(target.refusals, QStringList{"/veskar24/subscribe not on this computer"});
    }

    void portInUseIsReported() {
        RecordingTarget target;
        RemoteControl first(target);
        RemoteControl second(target);
        QCOMPARE(first.start(RemoteControl::ThisComputer, 0), std::string());
        // Binding a port that is already in use returns the system's error text and leaves the
        // control not listening.
        QCOMPARE(second.start(RemoteControl::ThisComputer, first.port()),
                 std::string("Address already in use"));
        QVERIFY(!second.listening());
        // A host name is not resolved. Only a numeric address is accepted.
        QCOMPARE(second.start("localhost", 0), std::string("not an address: localhost"));
    }
};

QTEST_GUILESS_MAIN(TestOscDispatch)
#include "tst_osc_dispatch.moc"
