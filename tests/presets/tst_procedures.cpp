// The load, the recall and the start from the command line against a
// scripted Panel and a device in memory: no window, no sockets, no waits.
#include "presets/load_commands.h"
#include "presets/load_preset.h"
#include "presets/preset_reader.h"
#include "presets/preset_start.h"
#include "presets/recall.h"
#include "presets/undo_history.h"
#include "support/scripted_panel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace veskar;
using test::ScriptedChannel;
using test::ScriptedPanel;

namespace {

using Routes = QList<int>;
using Gains = std::map<int, int>; // gain selector -> entry

// Strips trailing CR and LF from each command so wire commands compare with the scripted channel's
// received list, which holds them without endings.
QStringList lines(const std::vector<std::string>& commands) {
    QStringList out;
    for (std::string command : commands) {
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        out << QString::fromStdString(command);
    }
    return out;
}

// Builds a preset from the routes that are on and the gains that differ from NeutralGainEntry.
// Host and names are fixed, so equal arguments give equal presets.
PresetSetting setting(const Routes& routes, const Gains& gains) {
    PresetSetting preset;
    preset.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < NameCount; ++n)
        preset.names[static_cast<std::size_t>(n)] = QStringLiteral("Ch %1").arg(n);
    preset.gains.fill(NeutralGainEntry);
    for (int k : routes)
        preset.crosspoints[static_cast<std::size_t>(k)] = 1;
    for (const auto& [g, entry] : gains)
        preset.gains[static_cast<std::size_t>(g)] = entry;
    return preset;
}

// Starts from reset, then sets only the listed routes and gains, so a test's device differs from
// the reset state only where it says.
void setDevice(sim::DeviceState& device, const Routes& routes, const Gains& gains) {
    device.reset();
    for (int k : routes)
        device.crosspoints[static_cast<std::size_t>(k)] = true;
    for (const auto& [g, entry] : gains)
        device.gains[static_cast<std::size_t>(g)] = entry;
}

// What the device holds against what the preset leaves ("-1" ends at "0").
QString deviceAgainst(const sim::DeviceState& device, const PresetSetting& preset) {
    QStringList differences;
    for (int k = 0; k < CrosspointCount; ++k)
        if (device.crosspoints[static_cast<std::size_t>(k)] !=
            (preset.crosspoints[static_cast<std::size_t>(k)] == 1))
            differences << QStringLiteral("crosspoint %1").arg(k);
    for (int g = 0; g < GainCount; ++g) {
        const int want = preset.gains[static_cast<std::size_t>(g)];
        // A preset gain of -1 has no entry, and the device is expected to hold NeutralGainEntry
        // there.
        if (device.gains[static_cast<std::size_t>(g)] != (want < 0 ? NeutralGainEntry : want))
            differences << QStringLiteral("gain %1").arg(g);
    }
    // An empty string means the device matches the preset.
    return differences.join(u' ');
}

// Connect on the scripted device: the handshake and its first report, when
// the device is up.
QCoro::Task<> pressConnect(ScriptedChannel& channel, bool deviceUp, int& presses) {
    // Every call counts, so the start test can check Connect was pressed exactly once.
    ++presses;
    channel.connected = deviceUp;
    // With the device down, nothing is sent and the channel stays unconnected.
    if (!deviceUp)
        co_return;
    channel.send("ackon\r\n");
    // Connect returns only after the device's first report has been awaited.
    co_await channel.ReportWait();
}

// The start hooks call this to ask whether Connect worked; the answer is ready at once.
QCoro::Task<bool> connectedNow(const ScriptedChannel& channel) {
    co_return channel.isConnected();
}

// A panel that has read its device's report, as after Connect.
struct Scene {
    ScriptedChannel channel;
    ScriptedPanel panel{channel};
    PresetSlot slot;
    Scene() {
        // The scripted channel has no real waits, so the first report must already be done by the
        // time the fixture is built; if not, the run stops.
        if (!readyResult(channel.ReportWait()))
            qFatal("the scripted device did not report");
        // Drops what the setup sent, so each test sees only its own commands.
        channel.received.clear();
    }
};

} // namespace

Q_DECLARE_METATYPE(Routes)
Q_DECLARE_METATYPE(Gains)

class TestProcedures : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Writes the preset into the temporary directory, which goes away with the test object; a
    // failed open or write stops the run.
    QString write(const QString& name, const PresetSetting& preset) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(encodePreset(preset)) < 0)
            qFatal("cannot write a preset");
        return path;
    }

private Q_SLOTS:
    // The window's load walks the model's list of steps: what goes on the
    // wire is exactly fullLoadCommands(), for every fixture that loads.
    void fullLoadWireSequence_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keepAddress");
        const QDir fixtures(QStringLiteral(VESKAR_FIXTURES));
        // Every *.vsk fixture that reads becomes a row that uses the preset's own address.
        for (const QString& name : fixtures.entryList({QStringLiteral("*.vsk")}, QDir::Files)) {
            QString problem;
            if (!readPresetFile(fixtures.filePath(name), problem))
                continue; // a fixture of a refusal
            QTest::newRow(qPrintable(name)) << fixtures.filePath(name) << false;
        }
        // The last row writes a preset in which gain 1 has no entry (-1), and asks the load to
        // keep the panel's address.
        QTest::newRow("gains with no entry, address kept")
            << write(QStringLiteral("none.vsk"), setting({0, 575}, {{1, -1}, {30, 3}, {47, 12}}))
            << true;
    }
    void fullLoadWireSequence() {
        QFETCH(QString, path);
        QFETCH(bool, keepAddress);
        QString problem;
        const auto preset = readPresetFile(path, problem);
        QVERIFY2(preset, qPrintable(problem));
        Scene s;
        // The device starts from unrelated routes and gains, so the match checked below shows the
        // load replaced all of it.
        setDevice(s.channel.device, {5, 6, 7}, {{2, 0}, {1, 3}});
        s.panel.host = QStringLiteral("127.0.0.9");
        QVERIFY(
            readyResult(LoadPresetFile(s.panel, s.channel, s.slot, path,
                                       keepAddress ? PresetAddress::Keep : PresetAddress::Use)));
        // The load's wire traffic must equal fullLoadCommands() exactly, starting with All Off and
        // All Zero.
        QCOMPARE(s.channel.received, lines(fullLoadCommands(*preset)));
        QCOMPARE(s.channel.received.mid(0, 2), (QStringList{"All Off", "All Zero"}));
        QCOMPARE(deviceAgainst(s.channel.device, *preset), QString());
        QCOMPARE(s.panel.host, keepAddress ? QStringLiteral("127.0.0.9") : preset->host);
        QCOMPARE(s.panel.names, preset->names);
        // The pauses the load asks of the scripted channel must add up to 2.0.
        QCOMPARE(s.channel.paused, 2.0);
        QVERIFY(s.panel.scriptedPrompts.messages.isEmpty());
        QVERIFY(!s.panel.loadingNotice);
    }

    // The recall reads the device, sends only the differences in the safe
    // order, and checks with a second read.
    void recallOrder_data() {
        QTest::addColumn<Routes>("deviceRoutes");
        QTest::addColumn<Gains>("deviceGains");
        QTest::addColumn<Routes>("presetRoutes");
        QTest::addColumn<Gains>("presetGains");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("nothing differs")
            << Routes{3} << Gains{} << Routes{3} << Gains{} << QStringList{};
        // Input D1 goes from entry 0 (+12) down to 24 (-12) before route 24, input D1 to output
        // D2, goes on.
        QTest::newRow("a new route waits for its input to go down")
            << Routes{} << Gains{{0, 0}} << Routes{24} << Gains{{0, 24}}
            << QStringList{"I D 1=-12", "D 1>D 2On"};
        // Route 1 (D2 to D1) goes on before route 0 (D1 to D1) goes off, so output D1 is never
        // left without an input.
        QTest::newRow("an output moves to another input without a gap")
            << Routes{0} << Gains{} << Routes{1} << Gains{}
            << QStringList{"D 2>D 1On", "D 1>D 1Off"};
        // Output D7's gain rises from entry 20 (-8) to 4 (+8) only after route 146 (D3 to D7) is
        // made.
        QTest::newRow("a gain that goes up waits for the routes")
            << Routes{} << Gains{{30, 20}} << Routes{146} << Gains{{30, 4}}
            << QStringList{"D 3>D 7On", "O D 7=+8"};
        // A gain of -1 in the preset sends the neutral value, here "I D 4=0".
        QTest::newRow("no entry in the preset ends at 0")
            << Routes{} << Gains{{3, 2}} << Routes{} << Gains{{3, -1}} << QStringList{"I D 4=0"};
    }
    void recallOrder() {
        QFETCH(Routes, deviceRoutes);
        QFETCH(Gains, deviceGains);
        QFETCH(Routes, presetRoutes);
        QFETCH(Gains, presetGains);
        QFETCH(QStringList, changes);
        Scene s;
        setDevice(s.channel.device, deviceRoutes, deviceGains);
        const PresetSetting preset = setting(presetRoutes, presetGains);
        QVERIFY(readyResult(recallPreset(s.panel, s.channel, preset)));
        // A recall always reads the device with "status" first; the second "status" follows only
        // when something was sent.
        const QStringList expected = changes.isEmpty()
                                         ? QStringList{"status"}
                                         : QStringList{"status"} + changes + QStringList{"status"};
        QCOMPARE(s.channel.received, expected);
        QCOMPARE(deviceAgainst(s.channel.device, preset), QString());
        // The note counts the changes sent; it is 0 for the first row.
        QCOMPARE(s.panel.notes, QStringList{recalledText(static_cast<std::size_t>(changes.size())) +
                                            QStringLiteral(", the device matches")});
        QCOMPARE(s.panel.names, preset.names);
    }

    // Undo sends only what turns the device back into the state before the
    // step, in the recall's safe order and never "All Off"; redo goes forward
    // the same way.
    void undoAndRedo_data() {
        QTest::addColumn<Routes>("beforeRoutes");
        QTest::addColumn<Gains>("beforeGains");
        QTest::addColumn<Routes>("afterRoutes");
        QTest::addColumn<Gains>("afterGains");
        QTest::addColumn<QStringList>("undoCommands");
        QTest::newRow("a crosspoint")
            << Routes{} << Gains{} << Routes{443} << Gains{} << QStringList{"D 12>A 3Off"};
        QTest::newRow("a gain") << Routes{} << Gains{{1, 9}} << Routes{} << Gains{{1, 15}}
                                << QStringList{"I D 2=+3"};
        // Undoing the load first turns input D1 down from entry 0 (+12) to 20 (-8). It then adds
        // route 0 before dropping route 1, and adds route 24 last.
        QTest::newRow("a whole load, the loud input turned down first")
            << Routes{0, 24} << Gains{{0, 20}} << Routes{1} << Gains{{0, 0}}
            << QStringList{"I D 1=-8", "D 1>D 1On", "D 2>D 1Off", "D 1>D 2On"};
    }
    void undoAndRedo() {
        QFETCH(Routes, beforeRoutes);
        QFETCH(Gains, beforeGains);
        QFETCH(Routes, afterRoutes);
        QFETCH(Gains, afterGains);
        QFETCH(QStringList, undoCommands);
        const PresetSetting before = setting(beforeRoutes, beforeGains);
        const PresetSetting after = setting(afterRoutes, afterGains);
        // A record holds a caption plus the matrices before and after the step, both taken from
        // presets by matrixOf.
        UndoHistory history;
        history.record({QStringLiteral("step"), matrixOf(before), matrixOf(after)});
        Scene s;
        // The device is left in the after state, as if the step had just been sent.
        setDevice(s.channel.device, afterRoutes, afterGains);

        // Undo sends toward the before matrix; finished, with nothing left over, means every
        // difference went out.
        const DifferenceOutcome undone =
            readyResult(sendDifference(s.panel, s.channel, history.nextUndo()->before));
        QVERIFY(undone.finished);
        QVERIFY(undone.left.empty());
        // The step moves to the redo side only after its send has finished.
        history.undone();
        QCOMPARE(s.channel.received, QStringList{"status"} + undoCommands + QStringList{"status"});
        QCOMPARE(deviceAgainst(s.channel.device, before), QString());
        QVERIFY(!history.nextUndo());

        s.channel.received.clear();
        const DifferenceOutcome redone =
            readyResult(sendDifference(s.panel, s.channel, history.nextRedo()->after));
        QVERIFY(redone.finished);
        history.redone();
        // Redo sends as many commands as undo did, since it covers the same differences in the
        // other direction.
        QCOMPARE(redone.sent, static_cast<std::size_t>(undoCommands.size()));
        QVERIFY(!s.channel.received.contains(QStringLiteral("All Off")));
        QCOMPARE(deviceAgainst(s.channel.device, after), QString());
        QCOMPARE(history.nextUndo()->caption, QStringLiteral("step"));
    }

    // A protected output keeps everything: the recall, the undo and a full
    // load (which then runs as a recall, without "All Off") skip it and say
    // how many differences they skipped.
    void protectedOutputIsLeftAlone_data() {
        QTest::addColumn<QString>("procedure");
        QTest::newRow("recall") << "recall";
        QTest::newRow("full load") << "load";
        QTest::newRow("undo") << "undo";
    }
    void protectedOutputIsLeftAlone() {
        QFETCH(QString, procedure);
        // Output D2 (protected) carries D1 at +12; output D1 is free.
        const Routes deviceRoutes{24, 0};
        const Gains deviceGains{{25, 0}};
        // The target wants route 1 (D2 to D1), output D2's gain (selector 25) at entry 24 and
        // output D1's gain (selector 24) at 3.
        const PresetSetting target = setting({1}, {{25, 24}, {24, 3}});
        Scene s;
        // Marks output D2 as protected; its crosspoints and gain must stay as they were.
        s.panel.protection.set(2, true);
        setDevice(s.channel.device, deviceRoutes, deviceGains);
        const sim::DeviceState before = s.channel.device;
        if (procedure == QStringLiteral("recall")) {
            QVERIFY(readyResult(recallPreset(s.panel, s.channel, target)));
        } else if (procedure == QStringLiteral("load")) {
            QVERIFY(readyResult(LoadPresetFile(s.panel, s.channel, s.slot,
                                               write(QStringLiteral("p.vsk"), target))));
        } else {
            // The two skipped differences are route 24 (D1 to D2) going off and gain 25 changing,
            // both on output D2.
            const auto outcome = readyResult(
                sendDifference(s.panel, s.channel, matrixOf(target), {}, s.panel.protection));
            QVERIFY(outcome.finished);
            QCOMPARE(outcome.skipped, std::size_t{2});
        }
        QVERIFY(!s.channel.received.contains(QStringLiteral("All Off")));
        // Checks every crosspoint into output D2, from each input in turn.
        for (int input = 1; input <= ChannelsPerSide; ++input) {
            const auto k = static_cast<std::size_t>(crosspointIndex(input, 2));
            QCOMPARE(s.channel.device.crosspoints[k], before.crosspoints[k]);
        }
        QCOMPARE(s.channel.device.gains[25], 0);
        // The free output took the preset.
        QVERIFY(s.channel.device.crosspoints[1]);
        QVERIFY(!s.channel.device.crosspoints[0]);
        QCOMPARE(s.channel.device.gains[24], 3);
        if (procedure != QStringLiteral("undo")) {
            QVERIFY(s.panel.scriptedPrompts.messages.isEmpty());
            QCOMPARE(s.panel.notes.size(), 1);
            QVERIFY2(s.panel.notes[0].endsWith(
                         QStringLiteral("2 differences on protected outputs were skipped.")),
                     qPrintable(s.panel.notes[0]));
            // Only the full load says first that outputs are protected, since it then runs as a
            // recall.
            QCOMPARE(s.panel.notes[0].startsWith(QStringLiteral("Outputs are protected")),
                     procedure == QStringLiteral("load"));
        }
    }

    // Output D1 protected, D1 to D1 on: raising input D1 would make the
    // output louder, so it is skipped and counted with the output's own
    // gain; input D2, which feeds only a free output, rises.
    void inputRisingIntoAProtectedOutputIsSkipped_data() {
        QTest::addColumn<QString>("procedure");
        QTest::newRow("recall") << "recall";
        QTest::newRow("full load") << "load";
        QTest::newRow("undo") << "undo";
    }
    void inputRisingIntoAProtectedOutputIsSkipped() {
        QFETCH(QString, procedure);
        // D1 to D1 and D2 to D2 are on in both the device and the target, so only gains differ.
        const Routes routes{crosspointIndex(1, 1), crosspointIndex(2, 2)};
        const PresetSetting target = setting(routes, {{gainSelector(Side::Input, 1), 0},
                                                      {gainSelector(Side::Output, 1), 24},
                                                      {gainSelector(Side::Input, 2), 0}});
        Scene s;
        // Protects output D1, so both input D1 rising into it and output D1's own gain are held
        // back.
        s.panel.protection.set(1, true);
        setDevice(s.channel.device, routes, {});
        if (procedure == QStringLiteral("recall")) {
            QVERIFY(readyResult(recallPreset(s.panel, s.channel, target)));
        } else if (procedure == QStringLiteral("load")) {
            QVERIFY(readyResult(LoadPresetFile(s.panel, s.channel, s.slot,
                                               write(QStringLiteral("p.vsk"), target))));
        } else {
            const auto outcome = readyResult(
                sendDifference(s.panel, s.channel, matrixOf(target), {}, s.panel.protection));
            QVERIFY(outcome.finished);
            QCOMPARE(outcome.skipped, std::size_t{2});
            QVERIFY(outcome.left.empty());
        }
        // Only input D2 rises, to entry 0 (+12). Input D1 and output D1 stay at NeutralGainEntry:
        // those are the two skipped differences.
        QCOMPARE(s.channel.received, (QStringList{"status", "I D 2=+12", "status"}));
        QCOMPARE(s.channel.device.gains[0], NeutralGainEntry);
        QCOMPARE(s.channel.device.gains[24], NeutralGainEntry);
        if (procedure != QStringLiteral("undo"))
            QVERIFY2(s.panel.notes.value(0).endsWith(
                         QStringLiteral("2 differences on protected outputs were skipped.")),
                     qPrintable(s.panel.notes.value(0)));
    }

    void historyKeepsTheLastHundredAndForgetsRedo() {
        UndoHistory history;
        // 130 records leave only UndoHistory::Limit. undone() then offers the newest, "129", for
        // redo, and a new record drops it.
        for (int i = 0; i < 130; ++i)
            history.record({QString::number(i), {}, {}});
        QCOMPARE(history.size(), UndoHistory::Limit);
        history.undone();
        QCOMPARE(history.nextRedo()->caption, QStringLiteral("129"));
        history.record({QStringLiteral("new"), {}, {}});
        QVERIFY(!history.nextRedo());
        QCOMPARE(history.nextUndo()->caption, QStringLiteral("new"));
        QCOMPARE(changeCaption(443, 1), QStringLiteral("Input D12 to Output A3 on"));
        // changeCaption takes a crosspoint index, or CrosspointCount plus a gain selector, and the
        // new value. Gain 42 is output A3, and entry 18 reads as -6.
        QCOMPARE(changeCaption(CrosspointCount + 42, 18), QStringLiteral("Output A3 gain -6"));
    }

    // The start: the address, Connect, then the preset's changes only, or a
    // full load when asked; nothing when the device does not connect.
    void commandLineStart_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("withPreset");
        QTest::addColumn<bool>("fullLoad");
        QTest::addColumn<bool>("deviceUp");
        QTest::newRow("connect only") << "127.0.0.1" << false << false << true;
        QTest::newRow("a preset: its changes") << "" << true << false << true;
        QTest::newRow("a preset at another address") << "127.0.0.5" << true << false << true;
        QTest::newRow("a preset, full load") << "" << true << true << true;
        QTest::newRow("a preset, no device") << "" << true << false << false;
    }
    void commandLineStart() {
        QFETCH(QString, host);
        QFETCH(bool, withPreset);
        QFETCH(bool, fullLoad);
        QFETCH(bool, deviceUp);
        const PresetSetting preset = setting({1, 2, 100}, {{5, 10}, {40, -1}});
        const QString path = write(QStringLiteral("start.vsk"), preset);
        ScriptedChannel channel;
        ScriptedPanel panel(channel);
        // The channel starts unconnected; only pressConnect with deviceUp connects it.
        channel.connected = false;
        setDevice(channel.device, {0, 1}, {{40, 3}});
        PresetSlot slot;
        int presses = 0;
        // The hooks press Connect and report whether it worked; the third hook always answers
        // false.
        const StartHooks hooks{[&] { return pressConnect(channel, deviceUp, presses); },
                               [&] { return connectedNow(channel); }, [] { return false; }};
        readyResult(StartFromCommandLine(
            panel, channel, slot, {host, true, withPreset ? path : QString(), fullLoad}, hooks));
        QCOMPARE(presses, 1);
        // An empty host takes the preset's address, while a given host is kept.
        QCOMPARE(panel.host, host.isEmpty() ? preset.host : host);
        const QStringList handshake{"ackon", "status"};
        if (!withPreset) {
            QCOMPARE(channel.received, handshake);
            return;
        }
        // With the device down, nothing is sent and exactly one message says the file could not be
        // loaded.
        if (!deviceUp) {
            QVERIFY(channel.received.isEmpty());
            QCOMPARE(panel.scriptedPrompts.messages.size(), 1);
            QVERIFY(panel.scriptedPrompts.messages[0].startsWith(QStringLiteral("Cannot load ") +
                                                                 path));
            return;
        }
        QCOMPARE(deviceAgainst(channel.device, preset), QString());
        if (fullLoad) {
            QCOMPARE(channel.received, handshake + lines(fullLoadCommands(preset)));
            return;
        }
        // These are the changes only. Gain 40 goes from 3 to neutral ("O A 1=0"), and route 2 (D3
        // to D1) goes on before route 0 goes off. Then route 100 (D5 to D5) goes on and gain 5
        // moves to entry 10 (+2); route 1 is on in both.
        const QStringList changes{"status",    "O A 1=0",  "D 3>D 1On", "D 1>D 1Off",
                                  "D 5>D 5On", "I D 6=+2", "status"};
        QCOMPARE(channel.received, handshake + changes);
        QVERIFY(!channel.received.contains(QStringLiteral("All Off")));
        // The single note counts those five changes and confirms the match.
        QCOMPARE(panel.notes,
                 QStringList{recalledText(5) + QStringLiteral(", the device matches")});
    }
};

QTEST_APPLESS_MAIN(TestProcedures)
#include "tst_procedures.moc"
