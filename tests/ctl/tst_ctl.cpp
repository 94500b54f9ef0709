#include "ctl/ctl_run.h"
#include "presets/load_commands.h"
#include "presets/preset_diff.h"
#include "presets/preset_reader.h"
#include "presets/preset_write.h"
#include "presets/protection_store.h"
#include "presets/report_setting.h"
#include "protocol/channels.h"
#include "sim/device_simulator.h"
#include "support/loudness_watch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>
#include <random>
#include <tuple>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace veskar;
using veskar::sim::DeviceSimulator;
using veskar::sim::Faults;
using veskar::test::at;
using veskar::test::ctl;
using veskar::test::Run;
using veskar::test::startDevice;

namespace {

// Empty parts are skipped, so the newline that ends stderr adds no empty entry; callers compare
// the list's size against the number of messages they expect.
QStringList lines(const QString& text) {
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// trimmed() drops each command's line ending and any surrounding whitespace, so the preset
// module's full-load commands can be compared line for line with what the simulator recorded.
QStringList withoutLineEnds(const std::vector<std::string>& commands) {
    QStringList lines;
    for (const std::string& command : commands)
        lines << QString::fromStdString(command).trimmed();
    return lines;
}

} // namespace

// m_dir lives as long as the test object, so every fixture written with file() stays until the run
// ends. A second write under the same name (batch.txt, pair.vsk) replaces the earlier bytes.
class TestCtl : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A fixture that cannot be written in full stops the whole run with qFatal, because a partial
    // file would make every later comparison meaningless.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

private Q_SLOTS:
    // Each row gives the client's arguments, its expected exit code and the expected wire. Every
    // row that reaches the device starts with "ackon". Rows that fail on arguments or on a preset
    // expect an empty wire, so they prove that the failure comes before any connection is made.
    void commands_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("wire");
        // Only two lines, far short of a full preset, so reading it fails with 4 whether the file
        // is recalled or used for --names.
        const QString broken = file("broken.vsk", "127.0.0.1\r\nDante 1\r\n");
        const QString good = QStringLiteral(VESKAR_FIXTURES "/front-of-house.vsk");

        // Channels 1 to 16 are the Dante channels and 17 to 24 the analogue ones, as the a1 token
        // at inputs index 16 further down also shows; so "route 24 1 off" becomes input A8 to
        // output D1, "A 8>D 1Off".
        QTest::newRow("route on") << QStringList{"route", "d1", "a3", "on"} << 0
                                  << QStringList{"ackon", "D 1>A 3On"};
        QTest::newRow("route off by number")
            << QStringList{"route", "24", "1", "off"} << 0 << QStringList{"ackon", "A 8>D 1Off"};
        QTest::newRow("gain in +5")
            << QStringList{"gain", "in", "d2", "+5"} << 0 << QStringList{"ackon", "I D 2=+5"};
        QTest::newRow("gain out -12")
            << QStringList{"gain", "out", "a8", "-12"} << 0 << QStringList{"ackon", "O A 8=-12"};
        QTest::newRow("gain out 0")
            << QStringList{"gain", "out", "1", "0"} << 0 << QStringList{"ackon", "O D 1=0"};
        QTest::newRow("status") << QStringList{"status"} << 0 << QStringList{"ackon", "status"};
        // The fixture differs from the simulator's empty start, so diff exits 1. It sends only
        // "status", which shows that diff reads the device and changes nothing.
        QTest::newRow("diff reads only")
            << QStringList{"diff", good} << 1 << QStringList{"ackon", "status"};
        QTest::newRow("bad input") << QStringList{"route", "d17", "a1", "on"} << 2 << QStringList{};
        QTest::newRow("bad gain") << QStringList{"gain", "in", "1", "+13"} << 2 << QStringList{};
        QTest::newRow("bad option")
            << QStringList{"status", "--changes-only"} << 2 << QStringList{};
        QTest::newRow("missing preset")
            << QStringList{"recall", m_dir.filePath("none.vsk")} << 4 << QStringList{};
        QTest::newRow("short preset") << QStringList{"recall", broken} << 4 << QStringList{};
        QTest::newRow("short names preset")
            << QStringList{"save", m_dir.filePath("out.vsk"), "--names", broken} << 4
            << QStringList{};
    }

    // Exit 2 must come with the usage text on stderr, and every exit of 2 or more must leave
    // stdout empty, so a script never reads a half result.
    void commands() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, wire);
        const auto device = startDevice();
        const Run run = ctl(at(*device, arguments));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(device->received(), wire);
        if (exitCode == 2)
            QVERIFY(run.err.contains(QStringLiteral("Usage: veskar24ctl")));
        if (exitCode >= 2)
            QVERIFY(run.out.isEmpty());
    }

    void statusShowsTheDevice() {
        const auto device = startDevice();
        // The demo setting is loaded first, so the added crosspoint and gain stand among other
        // routes and gains, and a table that ignores them would show.
        sim::loadDemoSetting(device->state());
        device->state().crosspoints[crosspointIndex(3, 19)] = true;
        // The status output reports NeutralGainEntry minus the stored entry, as the JSON check
        // below computes; so a stored 0 reads as "+12", as the comment says.
        device->state().gains[gainSelector(Side::Output, 24)] = 0; // "+12"
        PresetSetting names;
        // Every name is "x" except the two that are checked, so a name taken from the wrong index
        // shows up as "x" instead of the expected text.
        names.names.fill(QStringLiteral("x"));
        names.names[0] = QStringLiteral("Kick");
        // Names are indexed by gain selector, so output 19's name sits at its selector's index and
        // not at 19.
        names.names[static_cast<std::size_t>(gainSelector(Side::Output, 19))] =
            QStringLiteral("PA Left");
        const QString namesFile = file("names.vsk", encodePreset(names));

        // Each route in the JSON sets a flag in a fresh array, and the whole array is compared
        // with the simulator's crosspoints; a route that is missing and a route that is extra both
        // fail the comparison.
        const Run json = ctl(at(*device, {"status", "--json", "--names", namesFile}));
        QCOMPARE(json.exitCode, 0);
        const QJsonObject root = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(root.value("format").toString(), QStringLiteral("veskar24-status"));
        QCOMPARE(root.value("version").toInt(), 1);
        std::array<bool, CrosspointCount> routed{};
        for (const QJsonValue route : root.value("routes").toArray())
            routed[crosspointIndex(route["input"].toInt(), route["output"].toInt())] = true;
        QVERIFY(routed == device->state().crosspoints);
        for (const Side side : {Side::Input, Side::Output}) {
            const QJsonArray list =
                root.value(side == Side::Input ? "inputs" : "outputs").toArray();
            QCOMPARE(list.size(), ChannelsPerSide);
            for (int c = 1; c <= ChannelsPerSide; ++c) {
                const QJsonObject channel = list[c - 1].toObject();
                const auto g = static_cast<std::size_t>(gainSelector(side, c));
                QCOMPARE(channel["channel"].toInt(), c);
                // The reported gain is NeutralGainEntry minus the simulator's stored entry,
                // checked for all 24 channels on each side.
                QCOMPARE(channel["gain"].toInt(), NeutralGainEntry - device->state().gains[g]);
                QCOMPARE(channel["name"].toString(), names.names[g]);
            }
        }
        // Index 16 is channel 17, the first analogue input, so its token is "a1".
        QCOMPARE(root["inputs"][16]["token"].toString(), QStringLiteral("a1"));

        const Run table = ctl(at(*device, {"status", "--names", namesFile}));
        QCOMPARE(table.exitCode, 0);
        // The split keeps empty lines, so the row positions checked below count every line of the
        // table.
        const QStringList lines = table.out.split(u'\n');
        const auto row = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(QStringLiteral("A3 PA Left"));
        });
        // The A3 row is output 19, now named "PA Left". Its count of X marks must equal the routes
        // into output 19 counted from the simulator's state, including the one added above.
        QVERIFY(row != lines.end());
        int routes = 0;
        for (int input = 1; input <= ChannelsPerSide; ++input)
            routes += device->state().crosspoints[crosspointIndex(input, 19)];
        QCOMPARE(row->count(u'X'), routes);
        // Output 24's stored 0 must show as "+12" at the end of one of the two rows it could fill
        // in the table.
        QVERIFY(lines[1].endsWith(QStringLiteral("+12")) ||
                lines[24].endsWith(QStringLiteral("+12")));
        QVERIFY(table.out.contains(QStringLiteral("D1   Kick")));
    }

    // The preset is saved from the device first, so the first diff must find nothing and exit 0.
    // The two changes made afterwards are described as what a recall would do: the added D2 to A3
    // route would be removed, and input D5's +5 would go back to 0.
    void diffSaysWhatDiffers() {
        const auto device = startDevice();
        sim::loadDemoSetting(device->state());
        const QString saved = m_dir.filePath("diff.vsk");
        QCOMPARE(ctl(at(*device, {"save", saved})).exitCode, 0);
        const Run same = ctl(at(*device, {"diff", saved}));
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(same.out, QStringLiteral("No differences\n"));

        device->state().crosspoints[crosspointIndex(2, 19)] = true;
        // A stored entry of 7 reads as "+5", since the report shows NeutralGainEntry minus the
        // entry.
        device->state().gains[gainSelector(Side::Input, 5)] = 7; // "+5"
        const Run differs = ctl(at(*device, {"diff", saved}));
        QCOMPARE(differs.exitCode, 1);
        QCOMPARE(differs.out, QStringLiteral("Removes route Dante 2 (D2) \u2192 Analogue 3 (A3)\n"
                                             "Gain of input Dante 5 (D5): +5 \u2192 0\n"));
    }

    void saveThenRecallRestoresTheDevice_data() {
        QTest::addColumn<bool>("changesOnly");
        QTest::newRow("full load") << false;
        QTest::newRow("changes only") << true;
    }

    void saveThenRecallRestoresTheDevice() {
        QFETCH(bool, changesOnly);
        const auto device = startDevice();
        sim::loadDemoSetting(device->state());
        // The state is copied before the changes below, so the recall can be checked against it
        // crosspoint by crosspoint and gain by gain.
        const sim::DeviceState before = device->state();
        const QString saved = m_dir.filePath("round.vsk");
        QCOMPARE(ctl(at(*device, {"save", saved})).exitCode, 0);
        QFile savedFile(saved);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        const PresetRead preset = readPreset(savedFile);
        QVERIFY(preset);
        // The saved preset records the host given with --host, and its first name is the device's
        // default.
        QCOMPARE(preset.setting->host, QStringLiteral("127.0.0.1"));
        QCOMPARE(preset.setting->names[0], QStringLiteral("Dante 1"));

        // Three deviations: D1 to D1 is cleared, D9 to D2 is set, and output D3 is given entry 20.
        // The changes-only recall must undo exactly these three, as "D 1>D 1On", "D 9>D 2Off" and
        // "O D 3=0", between two status reads.
        device->state().crosspoints[crosspointIndex(1, 1)] = false;
        device->state().crosspoints[crosspointIndex(9, 2)] = true;
        device->state().gains[gainSelector(Side::Output, 3)] = 20;
        // The save's own traffic is cleared, so the wire checked below holds only the recall.
        device->clearReceived();
        const Run run = ctl(at(*device, changesOnly ? QStringList{"recall", saved}
                                                    : QStringList{"recall", saved, "--full-load"}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("the device matches")), qPrintable(run.out));
        QVERIFY(device->state().crosspoints == before.crosspoints);
        QVERIFY(device->state().gains == before.gains);
        if (changesOnly) {
            QCOMPARE(device->received(), (QStringList{"ackon", "status", "D 1>D 1On", "D 9>D 2Off",
                                                      "O D 3=0", "status"}));
        } else {
            QCOMPARE(device->received(),
                     QStringList{"ackon"} + withoutLineEnds(fullLoadCommands(*preset.setting)));
            // run.ms measures the whole client process, so a full load that skipped its closing
            // pause would finish in less than 2000 ms and fail here.
            QVERIFY2(run.ms >= 2000, "the load ends with the device's settling pause");
        }
    }

    // The outputs the panel protects at the address are honoured: refused
    // or skipped and counted, unless --ignore-protection says otherwise; a
    // protections file that cannot be read sends nothing and stays as it is.
    void protectionsAreHonoured_data() {
        QTest::addColumn<QByteArray>("protections");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QString>("said");
        // A header line and one output number. The rows below treat 19 as output A3, as the
        // client's messages show.
        const QByteArray a3 = "VESKAR24 protected outputs\n19\n";
        // The device as it starts below, but D1 to A3 off, D5 to D5 on and
        // input D1 at +6.
        PresetSetting preset;
        // The preset matches the device's start except in three places: D1 to A3 is off, D5 to D5
        // is on, and input D1 is at +6. With A3 protected and fed by D1, a recall may send only D5
        // to D5; the other two count as skipped.
        preset.names = defaultNames();
        preset.gains.fill(NeutralGainEntry);
        preset.crosspoints[crosspointIndex(5, 5)] = 1;
        preset.gains[0] = 6;
        const QString recalled = file("protected.vsk", encodePreset(preset));
        QTest::newRow("route") << a3 << QStringList{"route", "d2", "a3", "on"} << 5 << QStringList{}
                               << "Output A3 is protected";
        QTest::newRow("route overridden")
            << a3 << QStringList{"route", "d2", "a3", "on", "--ignore-protection"} << 0
            << QStringList{"ackon", "D 2>A 3On"} << "";
        QTest::newRow("route elsewhere") << a3 << QStringList{"route", "d2", "a2", "on"} << 0
                                         << QStringList{"ackon", "D 2>A 2On"} << "";
        QTest::newRow("output gain") << a3 << QStringList{"gain", "out", "a3", "-3"} << 5
                                     << QStringList{} << "Output A3 is protected";
        // D1 is routed to the protected A3 before the run, so raising its gain is refused. "ackon"
        // and "status" are still sent, because the routes must be read to find what D1 feeds.
        QTest::newRow("input gain up")
            << a3 << QStringList{"gain", "in", "d1", "+3"} << 5 << QStringList{"ackon", "status"}
            << "Input D1 feeds Output A3, which is protected";
        // Lowering the same input is allowed, and so is raising an input that feeds nothing
        // protected.
        QTest::newRow("input gain down") << a3 << QStringList{"gain", "in", "d1", "-3"} << 0
                                         << QStringList{"ackon", "status", "I D 1=-3"} << "";
        QTest::newRow("other input up") << a3 << QStringList{"gain", "in", "d2", "+3"} << 0
                                        << QStringList{"ackon", "status", "I D 2=+3"} << "";
        QTest::newRow("recall skips") << a3 << QStringList{"recall", recalled, "--changes-only"}
                                      << 0 << QStringList{"ackon", "status", "D 5>D 5On", "status"}
                                      << "2 differences on protected outputs were skipped.";
        // With an output protected, --full-load is not done as asked: the recall falls back to
        // changes only and never sends "All Off".
        QTest::newRow("full load as changes")
            << a3 << QStringList{"recall", recalled, "--full-load"} << 0
            << QStringList{"ackon", "status", "D 5>D 5On", "status"}
            << "recalled as changes only, without \"All Off\"";
        // In a batch the refusal comes at run time, after "ackon" has been sent, and the message
        // names the line.
        QTest::newRow("batch") << a3 << QStringList{"batch", file("cue.txt", "route d2 a3 on\n")}
                               << 5 << QStringList{"ackon"} << "line 1: Output A3 is protected";
        // A protections file that cannot be parsed refuses even a route to the unprotected A2,
        // with exit 4 and nothing sent.
        QTest::newRow("damaged") << QByteArray("VESKAR24 protected outputs\n19 2")
                                 << QStringList{"route", "d2", "a2", "on"} << 4 << QStringList{}
                                 << "cannot be read";
        // With --ignore-protection the file is not consulted at all, so even the bytes "x" let the
        // route through.
        QTest::newRow("damaged overridden")
            << QByteArray("x") << QStringList{"route", "d2", "a3", "on", "--ignore-protection"} << 0
            << QStringList{"ackon", "D 2>A 3On"} << "";
    }

    void protectionsAreHonoured() {
        QFETCH(QByteArray, protections);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, wire);
        QFETCH(QString, said);
        const auto device = startDevice();
        const ProtectionStore store;
        const QString path = store.pathFor(DeviceIdentity("127.0.0.1", device->port()));
        QVERIFY(QDir().mkpath(store.folder()));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(protections) == protections.size());
        kept.close();
        // The D1 to A3 route gives the input-gain rows a protected output that input D1 feeds.
        device->state().crosspoints[crosspointIndex(1, 19)] = true; // D1 to A3
        const sim::DeviceState before = device->state();
        const Run run = ctl(at(*device, arguments));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The file's bytes must be the same after the run, so the client never rewrites or
        // replaces a protections file it only reads. It is removed straight afterwards, so the
        // next row starts with no file.
        QCOMPARE(kept.readAll(), protections); // read, never written or moved
        kept.close();
        QFile::remove(path);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        QCOMPARE(device->received(), wire);
        QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
        // Unless the check was overridden, no crosspoint into output 19 may have changed. Input
        // D1's gain must also be unchanged after any refusal and after any recall, since a recall
        // skips it.
        if (!arguments.contains(QStringLiteral("--ignore-protection"))) {
            for (int input = 1; input <= ChannelsPerSide; ++input) {
                const auto k = static_cast<std::size_t>(crosspointIndex(input, 19));
                QCOMPARE(device->state().crosspoints[k], before.crosspoints[k]);
            }
            if (exitCode != 0 || arguments.contains(QStringLiteral("recall")))
                QCOMPARE(device->state().gains[0], before.gains[0]);
        }
    }

    // The loudness rule after every command the device takes, over seeded
    // random pairs: the default recall (never "All Off"), the full load and a
    // batch's recall. The device is looked at as each line comes, before it
    // is applied, so the state after the last line is looked at last.
    void everyCommandKeepsTheLoudnessRule_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("pairs");
        QTest::newRow("recall") << "recall" << 10;
        QTest::newRow("recall --full-load") << "full" << 2; // each ends in a 2 s pause
        QTest::newRow("batch") << "batch" << 6;
    }
    void everyCommandKeepsTheLoudnessRule() {
        QFETCH(QString, how);
        QFETCH(int, pairs);
        // The seed depends on the row's pair count, so each row repeats the same pairs on every
        // run while the rows differ from one another.
        std::mt19937 random(31u + static_cast<unsigned>(pairs));
        for (int pair = 0; pair < pairs; ++pair) {
            const MatrixSetting start = test::randomSetting(random);
            const MatrixSetting target = test::nextSetting(start, random);
            // Only the target is written as a preset; the start state is put straight into the
            // simulator below.
            const QString path = file("pair.vsk", encodePreset(withMatrix({}, target)));
            const auto device = startDevice();
            // The setting holds crosspoints as numbers, and 1 means routed; the simulator holds
            // them as bools.
            for (int k = 0; k < CrosspointCount; ++k)
                device->state().crosspoints[static_cast<std::size_t>(k)] =
                    start.crosspoints[static_cast<std::size_t>(k)] == 1;
            device->state().gains = start.gains;
            test::LoudnessWatch watch(start, target);
            QString last = QStringLiteral("(start)");
            // Each received line triggers a look at the state before that line is applied. The
            // look is labelled with the line before it, the one that produced that state.
            connect(device.get(), &DeviceSimulator::lineReceived, this, [&](const QString& line) {
                watch.look(device->state().crosspoints, device->state().gains, last);
                last = line;
            });
            const Run run = how == QStringLiteral("batch")
                                ? ctl(at(*device, {"batch"}), "recall \"" + path.toUtf8() + "\"\n")
                                : ctl(at(*device, how == QStringLiteral("full")
                                                      ? QStringList{"recall", path, "--full-load"}
                                                      : QStringList{"recall", path}));
            // One more look after the process ends covers the effect of the last line, which no
            // later line would trigger.
            watch.look(device->state().crosspoints, device->state().gains, last);
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(watch.breaks().isEmpty(),
                     qPrintable(QStringLiteral("pair %1: ").arg(pair) +
                                watch.breaks().join(QStringLiteral("; "))));
            // "All Off" is sent only by the full load; the default recall and the batch's recall
            // must never send it.
            QCOMPARE(device->received().contains(QStringLiteral("All Off")),
                     how == QStringLiteral("full"));
            QVERIFY(device->state().gains == target.gains);
        }
    }

    // fromMs and underMs bound the run's duration: failures on an answer come after about one
    // second, and failures on a report only after five seconds of silence.
    void deviceFailures_data() {
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // An answer is owed within a second; a report only until nothing of
        // it has come for five.
        QTest::addColumn<int>("fromMs");
        QTest::addColumn<int>("underMs");
        Faults silent;
        silent.neverAcknowledge = true;
        Faults dropping;
        // The simulator closes the connection after its second command, so the route is never
        // answered.
        dropping.closeAfterCommands = 2;
        Faults noReport;
        noReport.reportText = "VESKAR24 status\r\n";
        const QString noReportMessage =
            QStringLiteral("the device sent no status report: nothing came for 5 s");
        QTest::newRow("never answers")
            << silent << QStringList{"route", "1", "1", "on"}
            << "the device did not answer \"ackon\" within 1 s" << 900 << 2500;
        QTest::newRow("drops the link") << dropping << QStringList{"route", "1", "1", "on"}
                                        << "the device dropped the connection" << 0 << 2500;
        // The report's header comes but nothing follows it, so the client waits out the five quiet
        // seconds and stays under seven.
        QTest::newRow("no report")
            << noReport << QStringList{"status"} << noReportMessage << 4900 << 7000;
        Faults marksOnOneLine;
        marksOnOneLine.reportText = ">=>OK\r\n";
        QTest::newRow("marks and OK on one line")
            << marksOnOneLine << QStringList{"status"} << noReportMessage << 4900 << 7000;
        Faults noEntries;
        noEntries.reportText = "VESKAR24 status\r\nOK\r\n";
        // A header and "OK" with no entries is known at once to be no report, so no five-second
        // wait is owed.
        QTest::newRow("text without an entry")
            << noEntries << QStringList{"status"}
            << "the device answered \"status\" without a status report" << 0 << 2500;
        Faults bareAnswer;
        bareAnswer.reportText = "OK\r\n";
        // The bare "OK" may be a late second answer: the report has its five seconds.
        QTest::newRow("a bare answer to status")
            << bareAnswer
            << QStringList{"diff", QStringLiteral(VESKAR_FIXTURES "/front-of-house.vsk")}
            << "the device answered \"status\" without a status report" << 4900 << 7000;
    }

    // Reports that come late, in pieces or after a late second "OK" are read
    // whole, as the panel reads them: a report has no one-second deadline,
    // and a second answer is not taken for it.
    void slowAndDoubledRepliesAreRead_data() {
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QStringList>("arguments");
        Faults apart;
        apart.answerTwiceApart = true;
        Faults late;
        late.reportDelayMs = 1200;
        Faults trickle;
        trickle.reportPieces = 10;
        trickle.reportPieceGapMs = 150;
        Faults apartThenLate = apart;
        apartThenLate.reportDelayMs = 1200;
        Faults everyOkTwice;
        everyOkTwice.answerTwice = true;
        everyOkTwice.reportAnswerTwice = true;
        const QStringList route{"route", "1", "1", "on"};
        QTest::newRow("second answer late, on its own") << apart << QStringList{"status"};
        QTest::newRow("report 1.2 s late") << late << QStringList{"status"};
        QTest::newRow("report in 10 pieces over 1.35 s") << trickle << QStringList{"status"};
        QTest::newRow("report late after a late second OK")
            << apartThenLate << QStringList{"status"};
        QTest::newRow("every OK twice") << everyOkTwice << QStringList{"status"};
        QTest::newRow("every OK twice, a route") << everyOkTwice << route;
    }
    // The same arguments are run against a plain simulator and a faulty one with the same
    // crosspoint set. Stdout and the received lines must match exactly and stderr must stay empty,
    // so the faults must leave no trace.
    void slowAndDoubledRepliesAreRead() {
        QFETCH(Faults, faults);
        QFETCH(QStringList, arguments);
        const auto plain = startDevice({});
        plain->state().crosspoints[crosspointIndex(9, 2)] = true;
        const Run expected = ctl(at(*plain, arguments));
        QCOMPARE(expected.exitCode, 0);
        const auto device = startDevice(faults);
        device->state().crosspoints[crosspointIndex(9, 2)] = true;
        const Run run = ctl(at(*device, arguments));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected.out);
        QCOMPARE(device->received(), plain->received());
    }

    // Every device failure is exit 3 with exactly one stderr line: the program's prefix, the
    // message and a newline. The run's duration must also fall within the row's bounds.
    void deviceFailures() {
        QFETCH(Faults, faults);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(int, fromMs);
        QFETCH(int, underMs);
        const auto device = startDevice(faults);
        const Run run = ctl(at(*device, arguments));
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, QStringLiteral("veskar24ctl: ") + message + u'\n');
        QVERIFY2(run.ms >= fromMs && run.ms < underMs, qPrintable(QString::number(run.ms)));
    }

    void batch_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("arguments"); // after "batch"; "FILE" is the script's file
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QStringList>("errors"); // the start of each stderr line
        // The cue mixes comment lines, a blank line, a whitespace-only line, an indented comment,
        // a CRLF ending and a last line without a newline; only the three commands may reach the
        // wire, after a single "ackon".
        const QByteArray cue = "# cue 12\n"
                               "\n"
                               "route d12 a3 on\n"
                               "   \t\n"
                               "  # house left down a little\n"
                               "gain in d1 -3\r\n"
                               "route 24 1 off";
        const QStringList cueWire{"ackon", "D 12>A 3On", "I D 1=-3", "A 8>D 1Off"};
        const QByteArray good = VESKAR_FIXTURES "/front-of-house.vsk";
        // A file name with a space must be quoted in a batch line. Save and recall share one
        // connection, so one "ackon" is followed by a status read for each.
        const QString spaced = m_dir.filePath("Act 2.vsk");
        const QByteArray quoted = '"' + spaced.toUtf8() + '"';
        const QByteArray stopsAtTwo = "route d1 a3 on\nroute d17 a3 on\nroute d2 a3 on\n";

        QTest::newRow("file, comments and blank lines")
            << cue << QStringList{"FILE"} << 0 << cueWire << QStringList{};
        QTest::newRow("stdin") << cue << QStringList{} << 0 << cueWire << QStringList{};
        QTest::newRow("stdin as -") << cue << QStringList{"-"} << 0 << cueWire << QStringList{};
        QTest::newRow("quoted path with a space")
            << "save " + quoted + "\nrecall --changes-only " + quoted + "\n"
            << QStringList{"FILE"} << 0 << QStringList{"ackon", "status", "status"}
            << QStringList{};
        // Every line is checked before any is sent, with or without --keep-going.
        QTest::newRow("a bad second line sends nothing")
            << stopsAtTwo << QStringList{"FILE"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 2: not an input channel: d17"};
        QTest::newRow("a bad third line sends nothing")
            << QByteArray("route d1 a3 on\nroute d2 a3 on\nroute d3 a3 maybe\n") << QStringList{}
            << 2 << QStringList{} << QStringList{"veskar24ctl: line 3: route takes on or off"};
        QTest::newRow("keep going sends nothing of a bad batch either")
            << stopsAtTwo << QStringList{"FILE", "--keep-going"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 2: not an input channel: d17"};
        QTest::newRow("every bad line named, the first one's status")
            << "recall " + m_dir.filePath("none.vsk").toUtf8() +
                   "\nroute d1 a3 on\nroute 1 1 maybe\nroute d2 a3 on\n"
            << QStringList{"--keep-going", "FILE"} << 4 << QStringList{}
            << QStringList{"veskar24ctl: line 1: ", "veskar24ctl: line 3: route takes on or off"};
        QTest::newRow("keep going past a failure at run time")
            << "route d1 d1 on\ndiff " + good + "\nroute d2 a3 on\n"
            << QStringList{"FILE", "--keep-going"} << 1
            << QStringList{"ackon", "D 1>D 1On", "status", "D 2>A 3On"}
            << QStringList{"veskar24ctl: line 2: the device differs from " + QString(good)};
        QTest::newRow("a bad first line sends nothing")
            << QByteArray("route d1 \"a3 on\nroute d2 a3 on\n") << QStringList{"FILE"} << 2
            << QStringList{} << QStringList{"veskar24ctl: line 1: a double quote is not closed"};
        QTest::newRow("a line with --host")
            << QByteArray("route d1 a3 on\nroute d2 a3 on --host 127.0.0.1\nroute d3 a3 on\n")
            << QStringList{"FILE"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 2: --host is not allowed in a batch line"};
        QTest::newRow("a line with --port")
            << QByteArray("status --port 10001\n") << QStringList{"FILE"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 1: --port is not allowed in a batch line"};
        QTest::newRow("a batch inside a batch")
            << QByteArray("batch other.txt\n") << QStringList{"FILE"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 1: a batch cannot run another batch"};
        QTest::newRow("differences stop it")
            << "route d1 d1 on\ndiff " + good + "\nroute d2 a3 on\n"
            << QStringList{"FILE"} << 1 << QStringList{"ackon", "D 1>D 1On", "status"}
            << QStringList{"veskar24ctl: line 2: the device differs from " + QString(good)};
        // One over-long line is a single failure, even with --keep-going, and because all lines
        // are checked first nothing is sent.
        QTest::newRow("an over-long line is one failure")
            << QByteArray(40000, 'x') + "\nroute d1 a3 on\n"
            << QStringList{"FILE", "--keep-going"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 1: the line is longer than"};
        // 10001 comment lines: comments count toward the 10000-line limit on standard input even
        // though they send nothing.
        QByteArray tooMany;
        for (int i = 0; i < 10001; ++i)
            tooMany += "# a comment\n";
        QTest::newRow("standard input stops at the line limit")
            << tooMany + "route d1 a3 on\n"
            << QStringList{} << 2 << QStringList{}
            << QStringList{"veskar24ctl: standard input has more than 10000 lines"};
        // A batch from stdin with more than routes and gains is handed on,
        // as read, to the program that reads presets: the same limits hold.
        QTest::newRow("a status on standard input, to the line limit")
            << "status\n" + tooMany << QStringList{} << 2 << QStringList{}
            << QStringList{"veskar24ctl: standard input has more than 10000 lines"};
        QTest::newRow("a status on standard input, then an over-long line")
            << "status\n" + QByteArray(40000, 'x') + "\nstatus\n"
            << QStringList{"-", "--keep-going"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 2: the line is longer than"};
        // As an editor may save it: the mark is no part of the command.
        QTest::newRow("a byte order mark")
            << QByteArray("\xEF\xBB\xBFroute d1 a3 on\n") << QStringList{} << 0
            << QStringList{"ackon", "D 1>A 3On"} << QStringList{};
        QTest::newRow("a byte order mark before a status")
            << QByteArray("\xEF\xBB\xBFstatus\nroute d1 a3 on\n") << QStringList{} << 0
            << QStringList{"ackon", "status", "D 1>A 3On"} << QStringList{};
        // The NUL byte is put inside the quoted path, so the batch check must catch it before the
        // preceding route is sent.
        QTest::newRow("a NUL in a path")
            << "route d1 a3 on\nsave \"" + m_dir.filePath("nul").toUtf8() + '\0' + ".vsk\"\n"
            << QStringList{"FILE"} << 2 << QStringList{}
            << QStringList{"veskar24ctl: line 2: an argument holds a NUL character"};
        QTest::newRow("a batch file that is not there")
            << QByteArray() << QStringList{m_dir.filePath("no-batch.txt")} << 4 << QStringList{}
            << QStringList{"veskar24ctl: cannot read " + m_dir.filePath("no-batch.txt")};
    }

    // "FILE" in a row's arguments is replaced with the written script's path; without it the
    // script is fed as stdin. Each expected error must be the start of the stderr line at the same
    // position, and the numbers of lines must match.
    void batch() {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, wire);
        QFETCH(QStringList, errors);
        const QString path = file("batch.txt", script);
        const bool fromFile = arguments.contains(QStringLiteral("FILE"));
        arguments.replaceInStrings(QStringLiteral("FILE"), path);
        const auto device = startDevice();
        const Run run =
            ctl(at(*device, QStringList{"batch"} + arguments), fromFile ? QByteArray() : script);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(device->received(), wire);
        const QStringList said = lines(run.err);
        QCOMPARE(said.size(), errors.size());
        for (qsizetype i = 0; i < said.size(); ++i)
            QVERIFY2(said[i].startsWith(errors[i]), qPrintable(said[i]));
    }

    // A batch from standard input that veskar24ctl hands on keeps the error
    // its reading stopped on: the program it runs sends nothing either. Only
    // veskar24ctl says so; the variable from outside is not taken.
    void aReadErrorIsHandedOn_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QString>("said");
        // The presets program is looked for beside the built veskar24ctl.
        const QString presets =
            QFileInfo(QStringLiteral(VESKAR24CTL)).absolutePath() + "/veskar24ctl-presets";
        QTest::newRow("handed on") << presets << 4 << QStringList{}
                                   << "veskar24ctl: cannot read standard input after line 2: "
                                      "Input/output error\n";
        QTest::newRow("not from outside") << QStringLiteral(VESKAR24CTL) << 0
                                          << QStringList{"ackon", "D 1>A 3On", "status"} << "";
    }
    void aReadErrorIsHandedOn() {
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        QFETCH(QStringList, wire);
        QFETCH(QString, said);
        const auto device = startDevice();
        // The variable is set in this process, so the child inherits it through ctl's copy of the
        // system environment. Started directly, the presets program stops on the named read error
        // and sends nothing; veskar24ctl started with the same variable ignores it and runs both
        // lines.
        qputenv("VESKAR24CTL_BATCH_READ_PROBLEM", "Input/output error");
        const Run run = ctl(at(*device, {"batch"}), "route d1 a3 on\nstatus\n", {}, program);
        // The variable is unset at once, so no later slot's client inherits it.
        qunsetenv("VESKAR24CTL_BATCH_READ_PROBLEM");
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        QCOMPARE(device->received(), wire);
        QCOMPARE(run.err, said);
    }

    // Protections that cannot be looked at (here a folder that leads back to
    // itself) are no proof that nothing is protected: nothing is sent.
    void protectionsOutOfSightSendNothing() {
        const auto device = startDevice();
        const ProtectionStore store;
        const QString folder = store.folder();
        // An existing protections folder is moved aside, and a link pointing to itself is put in
        // its place, so resolving the path fails with a loop.
        const QString aside = folder + QStringLiteral(".aside");
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // If no folder existed there is nothing to move aside, and the later rename back is
        // skipped.
        const bool moved = !QFileInfo::exists(folder) || QDir().rename(folder, aside);
        QVERIFY(moved);
        QVERIFY(QFile::link(folder, folder));
        const Run run = ctl(at(*device, {"route", "d2", "a3", "on"}));
        // The link is removed and the folder put back before any check, so a failing check cannot
        // leave the store unusable for the slots that follow.
        QFile::remove(folder);
        if (QFileInfo::exists(aside))
            QVERIFY(QDir().rename(aside, folder));
        QCOMPARE(run.exitCode, 4);
        QVERIFY(device->received().isEmpty());
        QVERIFY2(
            run.err.contains(QStringLiteral("cannot be read (Too many levels of symbolic links)")),
            qPrintable(run.err));
    }

    // Three commands give one "ackon" and two status reads, so the batch uses one connection and
    // rereads the device for each status.
    void batchStatusKeepsOneConnection() {
        const auto device = startDevice();
        const Run run =
            ctl(at(*device, {"batch"}), "status --json\nroute d1 a3 on\nstatus --json\n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(device->received(), (QStringList{"ackon", "status", "D 1>A 3On", "status"}));
        // Each report is one indented object, closed by a brace on its own line.
        const QStringList reports = run.out.split(QStringLiteral("\n}\n"), Qt::SkipEmptyParts);
        QCOMPARE(reports.size(), 2);
        const auto routes = [](const QString& json) {
            // The split at the closing brace removes the brace, so it is added back before parsing
            // each report.
            return QJsonDocument::fromJson((json + u'}').toUtf8())
                .object()
                .value("routes")
                .toArray();
        };
        // Only the second report, made after the route line ran, may show D1 to A3.
        QVERIFY(!routes(reports[0]).contains(QJsonObject{{"input", 1}, {"output", 19}}));
        QVERIFY(routes(reports[1]).contains(QJsonObject{{"input", 1}, {"output", 19}}));
    }

    // Another panel protects an output while a batch runs: the next line
    // obeys it, however the change reached the file (a whole write beside
    // it, in place with the same size, a first file, the damage marker),
    // each made within a clock tick of the line before.
    void protectionAddedBetweenLinesIsObeyed_data() {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("folder"); // the protections' folder is there before
        const QByteArray a3 = "VESKAR24 protected outputs\n19\n";
        QTest::newRow("written whole")
            << a3 << "whole" << 5 << "line 2: Output A4 is protected" << true;
        QTest::newRow("written in place, same size")
            << a3 << "in place" << 5 << "line 2: Output A4 is protected" << true;
        QTest::newRow("a first protection")
            << QByteArray() << "whole" << 5 << "line 2: Output A4 is protected" << true;
        QTest::newRow("a first protection, its folder made meanwhile")
            << QByteArray() << "whole" << 5 << "line 2: Output A4 is protected" << false;
        QTest::newRow("found damaged meanwhile")
            << a3 << "marker" << 4 << "line 2: the protected outputs of" << true;
    }

    void protectionAddedBetweenLinesIsObeyed() {
        QFETCH(QByteArray, before);
        QFETCH(QString, how);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(bool, folder);
        const auto device = startDevice();
        const DeviceIdentity identity("127.0.0.1", device->port());
        const ProtectionStore store;
        const QString path = store.pathFor(identity);
        // When the row's folder flag is false the folder is removed, so the first protection must
        // also create the folder while the batch runs.
        QVERIFY(folder ? QDir().mkpath(store.folder()) : QDir(store.folder()).removeRecursively());
        if (!before.isEmpty()) {
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write(before) == before.size());
        }
        // Older than the file clock when the client starts, as a file kept
        // since the show began is: a stamp as new as its read is never
        // trusted, and would hide a client that never looks again.
        for (const QString& made : {store.folder(), path}) {
            struct stat info {};
            if (stat(QFile::encodeName(made).constData(), &info) != 0)
                continue;
            timespec now{};
            for (int waited = 0; waited < 1000; ++waited) {
                clock_gettime(CLOCK_REALTIME_COARSE, &now);
                if (std::tie(info.st_ctim.tv_sec, info.st_ctim.tv_nsec) <
                    std::tie(now.tv_sec, now.tv_nsec))
                    break;
                QTest::qSleep(1);
            }
        }
        // Output 20 is the one that the expected messages call A4.
        ProtectedOutputs a4;
        a4.set(20, true);
        bool changed = false;
        // The change is made when the simulator receives the first route, before the client sends
        // the second, so only the reading done between the lines can see it.
        connect(device.get(), &DeviceSimulator::lineReceived, this, [&](const QString& line) {
            if (line != QStringLiteral("D 2>A 2On"))
                return;
            if (how == QStringLiteral("whole")) {
                changed = store.save(identity, a4);
            } else if (how == QStringLiteral("in place")) {
                // The encoded A4 set must be exactly as long as the A3 file, so the file's size is
                // unchanged and only its content and times show the change.
                const QByteArray text = ProtectionStore::encode(a4); // as long as A3's
                QFile kept(path);
                changed = text.size() == before.size() && kept.open(QIODevice::WriteOnly) &&
                          kept.write(text) == text.size();
            } else {
                // A file written at the unchecked path, which the store treats as damage, must
                // make the next line fail with exit 4.
                QFile marker(store.uncheckedPathFor(identity));
                changed = marker.open(QIODevice::WriteOnly) && marker.write("x\n") == 2;
            }
        });
        const Run run = ctl(at(*device, {"batch"}), "route d2 a2 on\nroute d2 a4 on\n");
        // Both files are removed before the checks, so a failing check leaves nothing behind for
        // the next row.
        QFile::remove(path);
        QFile::remove(store.uncheckedPathFor(identity));
        QVERIFY(changed);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        // Only the first route may reach the device; the second is refused after reading the
        // changed protections.
        QCOMPARE(device->received(), (QStringList{"ackon", "D 2>A 2On"}));
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
    }

    // A pipe's lines are all checked before the first is sent: a bad line
    // that comes late still stops the good one written before it.
    void batchFromAPipeIsCheckedWhole() {
        const auto device = startDevice();
        QProcess process;
        // The process is driven by hand, so the good line is fully written before the bad one is
        // sent.
        process.start(QStringLiteral(VESKAR24CTL), at(*device, {"batch", "-"}));
        QVERIFY(process.waitForStarted());
        process.write("route d1 a3 on\n");
        QVERIFY(process.waitForBytesWritten(5000));
        process.write("route d2 a3 sideways\n");
        process.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 5000));
        QCOMPARE(process.exitCode(), 2);
        // Exit 2 with nothing received shows that the client waited for the end of the pipe before
        // it sent anything.
        QVERIFY(device->received().isEmpty());
    }

    void lostConnectionEndsTheBatchEvenWhenKeepingGoing() {
        Faults dropping;
        dropping.closeAfterCommands = 3;
        const auto device = startDevice(dropping);
        const Run run = ctl(at(*device, {"batch", "--keep-going"}),
                            "route d1 a3 on\nroute d2 a3 on\nroute d3 a3 on\nroute d4 a3 on\n");
        QCOMPARE(run.exitCode, 3);
        // No second connection: the commands after the loss are never sent.
        QCOMPARE(device->received(), (QStringList{"ackon", "D 1>A 3On", "D 2>A 3On"}));
        QCOMPARE(lines(run.err),
                 (QStringList{"veskar24ctl: line 2: the device dropped the connection",
                              "veskar24ctl: the batch ends at line 2: the link to the device is "
                              "lost"}));
    }

    // Only regular files are read or written: a device, a FIFO (also behind
    // a link) or a file larger than a preset can be is a clean error, and
    // nothing is sent or replaced.
    void onlyRegularFiles_data() {
        // "TMP/" in arguments and in kept is replaced with the row's own temporary folder.
        QTest::addColumn<QStringList>("arguments"); // "TMP/" is the temporary folder
        QTest::addColumn<QString>("input");         // stdin from this file
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("kept"); // a path that must still be what it was
        const QString device = QStringLiteral("Not a regular file but a device");
        const QString fifo = QStringLiteral("Not a regular file but a FIFO");
        QTest::newRow("recall /dev/zero")
            << QStringList{"recall", "/dev/zero"} << QString() << 4 << device << QString();
        QTest::newRow("diff /dev/urandom")
            << QStringList{"diff", "/dev/urandom"} << QString() << 4 << device << QString();
        QTest::newRow("status --names /dev/zero") << QStringList{"status", "--names", "/dev/zero"}
                                                  << QString() << 4 << device << QString();
        QTest::newRow("recall a FIFO")
            << QStringList{"recall", "TMP/fifo"} << QString() << 4 << fifo << QString();
        QTest::newRow("diff a link to a FIFO")
            << QStringList{"diff", "TMP/fifo-link.vsk"} << QString() << 4 << fifo << QString();
        QTest::newRow("recall a file too large")
            << QStringList{"recall", "TMP/large.vsk"} << QString() << 4
            << "The file is larger than a preset can be" << QString();
        QTest::newRow("save onto a FIFO")
            << QStringList{"save", "TMP/fifo"} << QString() << 4 << fifo << "TMP/fifo";
        QTest::newRow("save onto a device node")
            << QStringList{"save", "TMP/node"} << QString() << 4 << device << "TMP/node";
        QTest::newRow("save through a link to a device")
            << QStringList{"save", "TMP/null-link"} << QString() << 4 << device << "TMP/null-link";
        QTest::newRow("batch from a FIFO")
            << QStringList{"batch", "TMP/fifo"} << QString() << 4 << fifo << QString();
        // Standard input is not checked as a file: /dev/zero is read as text, and its first line
        // never ends, so this is a batch-line error (2) and not a file error.
        QTest::newRow("batch from /dev/zero on stdin")
            << QStringList{"batch"} << "/dev/zero" << 2 << "line 1: the line is longer than"
            << QString();
    }
    void onlyRegularFiles() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, input);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QFETCH(QString, kept);
        // A new folder for each row, so the FIFO, the links and the node are made fresh every
        // time.
        QTemporaryDir dir;
        const QByteArray fifoPath = QFile::encodeName(dir.filePath("fifo"));
        QCOMPARE(::mkfifo(fifoPath.constData(), 0600), 0);
        QVERIFY(QFile::link(dir.filePath("fifo"), dir.filePath("fifo-link.vsk")));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath("null-link")));
        // A device node where one can be made (as root); else a link to one.
        const QByteArray node = QFile::encodeName(dir.filePath("node"));
        // Making a character device needs privilege; without it, a link to /dev/null stands in its
        // place.
        if (::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath("node")));
        QFile large(dir.filePath("large.vsk"));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte more than MaxPresetBytes, so the size check fails before any content is read.
        QVERIFY(large.resize(MaxPresetBytes + 1));
        large.close();
        // lstat compares the path itself, so a link is compared as a link and not as its target.
        // On failure the zeroed result still gives a value to compare.
        const auto stat = [](const QString& path) {
            struct stat info {};
            ::lstat(QFile::encodeName(path).constData(), &info);
            return std::pair(info.st_mode, info.st_rdev);
        };
        kept.replace(QStringLiteral("TMP/"), dir.path() + u'/');
        // The mode and device number of the kept path are recorded before the run, so a save that
        // replaced or followed it would change them.
        const auto before = kept.isEmpty() ? std::pair<mode_t, dev_t>() : stat(kept);

        const auto sim = startDevice();
        arguments.replaceInStrings(QStringLiteral("TMP/"), dir.path() + u'/');
        const Run run = ctl(at(*sim, arguments), {}, input);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.startsWith(QStringLiteral("veskar24ctl: ")) && run.err.contains(says),
                 qPrintable(run.err));
        // Exactly one stderr line: each refusal is a single message and not a chain of follow-on
        // errors.
        QCOMPARE(run.err.count(u'\n'), 1);
        if (!kept.isEmpty())
            QVERIFY(stat(kept) == before);
        // Refused before the device was asked anything.
        QVERIFY(sim->received().isEmpty());
    }

    void refusedConnection() {
        // The server takes a free port and then closes, so a connection to that port is refused.
        // The client must exit 3 and name the address it tried.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        const Run run = ctl({"--host", "127.0.0.1", "--port", QString::number(port), "status"});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith(QStringLiteral("veskar24ctl: cannot connect to 127.0.0.1:")),
                 qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCtl)
#include "tst_ctl.moc"
