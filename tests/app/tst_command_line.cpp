/*
 * Tests the command line from its words to a running panel. parseCommandLine turns arguments into
 * a CommandLine holding an outcome, the hosts, the connect and full-load flags, a preset path and
 * an error text. devicesForRun turns those hosts into the devices of one run, and
 * presetArgumentProblem checks a preset path before it is used. VESKAR24form::startFrom then acts
 * on a CommandLine against simulated devices. Each _data slot builds rows that the slot of the
 * same name fetches by column name and type, so the columns and QFETCH calls must match.
 */
#include "app/command_line.h"
#include "presets/preset_reader.h"
#include "settings/panel_settings.h"
#include "support/panel_fixture.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using Outcome = CommandLine::Outcome;

namespace {
// Joins the fixture folder fixed at build time by VESKAR_FIXTURES with the file name, so every
// test reads the same checked-in files.
QString fixture(const char* name) {
    return QStringLiteral(VESKAR_FIXTURES "/") + QLatin1String(name);
}
} // namespace

// m_dir lives as long as the test object, so a path written while a _data slot builds its rows is
// still there when the test slot reads it.
class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns the full path for the row to use; a failed open or a short write stops the whole run
    // rather than leave a row testing half a file, and writing a name again replaces the earlier
    // file.
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

private Q_SLOTS:
    // An empty host or preset means none is expected. An empty error checks nothing, since every
    // text contains the empty one; such rows rely on the outcome column.
    void parses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QStringList{} << Outcome::Run << "" << false << ""
                                 << "";
        QTest::newRow("host") << QStringList{"--host", "127.0.0.1"} << Outcome::Run << "127.0.0.1"
                              << false << ""
                              << "";
        QTest::newRow("host and connect") << QStringList{"--connect", "--host", "127.0.0.1"}
                                          << Outcome::Run << "127.0.0.1" << true << ""
                                          << "";
        QTest::newRow("preset") << QStringList{"/srv/show/Act 1.vsk"} << Outcome::Run << "" << false
                                << "/srv/show/Act 1.vsk"
                                << "";
        // After "--", a word starting with a dash is the preset file, not an option.
        QTest::newRow("preset after --")
            << QStringList{"--", "-odd.vsk"} << Outcome::Run << "" << false << "-odd.vsk"
            << "";
        // Qt's options, with the value -platform takes, are passed over, leaving a.vsk as the only
        // preset.
        QTest::newRow("Qt's own options pass")
            << QStringList{"-platform", "offscreen", "-reverse", "a.vsk"} << Outcome::Run << ""
            << false << "a.vsk"
            << "";
        // The host read before --help still shows in the result, though the outcome is Help.
        QTest::newRow("help") << QStringList{"--host", "x", "--help"} << Outcome::Help << "x"
                              << false << ""
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << Outcome::Version << "" << false
                                 << ""
                                 << "";
        QTest::newRow("unknown option")
            << QStringList{"--fullscreen"} << Outcome::Error << "" << false << ""
            << "unknown option --fullscreen";
        QTest::newRow("host without address")
            << QStringList{"--host"} << Outcome::Error << "" << false << ""
            << "--host needs an address";
        // An option in the address's place is not taken as the address.
        QTest::newRow("host followed by an option")
            << QStringList{"--host", "--connect"} << Outcome::Error << "" << false << ""
            << "--host needs an address";
        QTest::newRow("two presets")
            << QStringList{"a.vsk", "b.vsk"} << Outcome::Error << "" << false << ""
            << "only one preset file";
    }

    void parses() {
        QFETCH(QStringList, arguments);
        QFETCH(Outcome, outcome);
        QFETCH(QString, host);
        QFETCH(bool, connect);
        QFETCH(QString, preset);
        QFETCH(QString, error);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.outcome, outcome);
        // With no host, the null QString is compared, and it equals the row's empty text.
        QCOMPARE(line.hosts.empty() ? QString() : line.hosts.front().address, host);
        QCOMPARE(line.connect, connect);
        QCOMPARE(line.presetPath, preset);
        // Contains, not equality, so a row can name just the start of a longer message.
        QVERIFY2(line.error.contains(error), qPrintable(line.error));
    }

    // --host once per device: one without a name is the address box, as
    // ever; a named one or several are the devices of this run, checked as
    // the kept list is.
    void severalHosts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("devices"); // NAME=ADDRESS each
        QTest::addColumn<QString>("error");
        // A single unnamed --host fills the address box, so no device of the run is made from it.
        QTest::newRow("one, unnamed: the address box")
            << QStringList{"--host", "127.0.0.5"} << QStringList{} << "";
        QTest::newRow("one, named")
            << QStringList{"--host", "Stage=127.0.0.5"} << QStringList{"Stage=127.0.0.5"} << "";
        QTest::newRow("two") << QStringList{"--host", "FOH=127.0.0.1", "--connect", "--host",
                                            "Stage=127.0.0.2"}
                             << QStringList{"FOH=127.0.0.1", "Stage=127.0.0.2"} << "";
        QTest::newRow("two, one unnamed")
            << QStringList{"--host", "FOH=127.0.0.1", "--host", "127.0.0.2"} << QStringList{}
            << "--host: device 2 has no name";
        // Names clash regardless of case: FOH and foh count as one name.
        QTest::newRow("one name twice")
            << QStringList{"--host", "FOH=127.0.0.1", "--host", "foh=127.0.0.2"} << QStringList{}
            << "--host: devices 1 and 2 have one name";
        QTest::newRow("one address twice")
            << QStringList{"--host", "FOH=127.0.0.1", "--host", "Stage=127.0.0.1"} << QStringList{}
            << "--host: devices 1 and 2 have one address";
        QTest::newRow("not a name") << QStringList{"--host", "Front of house=127.0.0.1"}
                                    << QStringList{} << "--host: device 1: ";
        QTest::newRow("a word of the addresses")
            << QStringList{"--host", "scene=127.0.0.1"} << QStringList{} << "--host: device 1: ";
        QTest::newRow("a port") << QStringList{"--host", "Stage=127.0.0.1:10001"} << QStringList{}
                                << "is not an address";
        QTest::newRow("no name before =")
            << QStringList{"--host", "=127.0.0.1"} << QStringList{} << "--host needs a name";
        QTest::newRow("one address spelt two ways")
            << QStringList{"--host", "A=127.0.0.1", "--host", "B=127.1"} << QStringList{}
            << "--host: devices 1 and 2 have one address";
        // Addresses come back in the spelling used to reach them: the extra zero dropped and the
        // name in lower case.
        QTest::newRow("spellings as reached")
            << QStringList{"--host", "A=127.0.0.01", "--host", "B=LocalHost"}
            << QStringList{"A=127.0.0.1", "B=localhost"} << "";
        QTest::newRow("one, the broadcast address")
            << QStringList{"--host", "255.255.255.255"} << QStringList{}
            << "--host: 255.255.255.255 is the broadcast address, no device's";
        QTest::newRow("one, malformed")
            << QStringList{"--host", "x..y"} << QStringList{}
            << "--host: \u201cx..y\u201d is not an address: a host name has no empty part";
        QTest::newRow("one of two malformed")
            << QStringList{"--host", "A=127.0.0.1", "--host", "B=999.1.1.1"} << QStringList{}
            << "--host: device 2: \u201c999.1.1.1\u201d is not an address: 999 is more than 255";
        // A preset file names one device, so two hosts with it are an error.
        QTest::newRow("a preset for two")
            << QStringList{"--host", "A=127.0.0.1", "--host", "B=127.0.0.2", "a.vsk"}
            << QStringList{} << "a preset file takes one --host at most";
    }

    void severalHosts() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, devices);
        QFETCH(QString, error);
        const CommandLine line = parseCommandLine(arguments);
        QVERIFY2(line.error.contains(error), qPrintable(line.error));
        // The outcome follows the error column: no expected error means Run, any other means
        // Error.
        QCOMPARE(line.outcome, error.isEmpty() ? Outcome::Run : Outcome::Error);
        QStringList found;
        // Each device as NAME=ADDRESS, in the order given on the command line, so the comparison
        // checks order too.
        for (const DeviceEntry& d : devicesForRun(line))
            found << d.name + u'=' + d.address;
        QCOMPARE(found, devices);
    }

    // --host for two devices and --connect: both connect at once, the list
    // kept stays as it was, and so does a device added during the run.
    void hostsForTheRunConnectEveryDevice() {
        QSettings().clear();
        PanelSettings().setLastHost(QStringLiteral("127.0.0.9"));
        auto foh = sim::DeviceSimulator::onLoopback({}, QHostAddress::LocalHost);
        QVERIFY(foh);
        // Stage listens on the same port as FOH, on another loopback address, so one port text
        // fits both pages.
        auto stage = sim::DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                                      foh->port());
        QVERIFY(stage);
        const CommandLine line =
            parseCommandLine({"--host", "FOH=127.0.0.1", "--host", "Stage=127.0.0.2", "--connect"});
        test::ScriptedPrompts prompts;
        VESKAR24form w(prompts, nullptr, devicesForRun(line));
        QCOMPARE(w.deviceCount(), 2);
        // Timings and ports are set on both pages before startFrom, since --connect starts both
        // connects from it.
        for (int n = 0; n < 2; ++n) {
            w.controller(n).link().setTimings(test::ShortTimings);
            w.page(n).txtPort->setText(QString::number(foh->port()));
        }
        QCOMPARE(w.page(1).hostText(), QStringLiteral("127.0.0.2"));
        w.startFrom(line);
        QTRY_VERIFY(w.controller(0).reported() && w.controller(1).reported());
        // Each device's first line is the handshake, so both connected because of --connect,
        // without a click.
        QCOMPARE(foh->received().first(), QStringLiteral("ackon"));
        QCOMPARE(stage->received().first(), QStringLiteral("ackon"));

        QCOMPARE(w.addDevice({QStringLiteral("127.0.0.3"), QStringLiteral("Balcony")}), QString());
        QCOMPARE(w.settings().devices().devices.size(), std::size_t{3});
        QVERIFY(!QSettings().childGroups().contains(QStringLiteral("Devices")));
        QCOMPARE(PanelSettings().devices().devices,
                 (std::vector<DeviceEntry>{{QStringLiteral("127.0.0.9"), {}}}));
        // Each controller is told it is closing before the window goes out of scope.
        for (int n = 0; n < w.deviceCount(); ++n)
            w.controller(n).closing();
    }

    void presetArgument_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem");
        QTest::newRow("good") << fixture("front-of-house.vsk") << QString();
        QTest::newRow("missing") << m_dir.filePath("none.vsk") << "no such preset file: ";
        QTest::newRow("a folder") << m_dir.path() << "no such preset file: ";
        QTest::newRow("short") << write("short.vsk", "127.0.0.1\r\n") << ": line 2: ";
    }

    void presetArgument() {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        // An empty result means the file is usable; otherwise it must name both the path and the
        // problem.
        const QString found = presetArgumentProblem(path);
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem) && found.contains(path), qPrintable(found));
    }

    void hostAndConnect() {
        test::PanelFixture f;
        f.window->page().txtHost->setText(QStringLiteral("0.0.0.0")); // replaced before Connect
        CommandLine line;
        line.hosts = {{QStringLiteral("127.0.0.1"), {}}};
        line.connect = true;
        QCoro::waitFor(f.window->startFrom(line));
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Connected"));
        // Waits until Open is enabled, the sign that the connect has finished with the device.
        QVERIFY(QTest::qWaitFor([&] { return f.window->Open->isEnabled(); }, 3000));
        QCOMPARE(f.sentLines().first(), QStringLiteral("ackon"));
    }

    void fullLoadOption_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fullLoad");
        QTest::addColumn<QString>("error");
        QTest::newRow("a preset") << QStringList{"a.vsk"} << false << "";
        QTest::newRow("a full load") << QStringList{"--full-load", "a.vsk"} << true << "";
        QTest::newRow("a full load of nothing")
            << QStringList{"--full-load"} << true << "--full-load needs a preset file";
    }

    void fullLoadOption() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fullLoad);
        QFETCH(QString, error);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.outcome, error.isEmpty() ? Outcome::Run : Outcome::Error);
        // Unlike the other slots, the error is compared whole here, and fullLoad only on rows
        // without an error.
        QCOMPARE(line.error, error);
        if (error.isEmpty())
            QCOMPARE(line.fullLoad, fullLoad);
    }

    // The file manager's "open with": the preset's own address, then only its
    // changes, so nothing the preset keeps live goes silent; or, asked for, a
    // full load.
    void presetOnTheCommandLine_data() {
        QTest::addColumn<QString>("presetHost");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("fullLoad");
        QTest::newRow("the preset's address") << "127.0.0.1"
                                              << "" << false;
        QTest::newRow("--host wins") << "127.0.0.3"
                                     << "127.0.0.1" << false;
        QTest::newRow("--full-load") << "127.0.0.1"
                                     << "" << true;
    }

    void presetOnTheCommandLine() {
        QFETCH(QString, presetHost);
        QFETCH(QString, host);
        QFETCH(bool, fullLoad);
        QFile source(fixture("front-of-house.vsk"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The fixture is read, its host changed and crosspoint 0 turned on, then written again, so
        // each row differs only in its columns.
        PresetSetting preset = *readPreset(source).setting;
        preset.host = presetHost;
        preset.crosspoints[0] = 1;
        const QString path = write("show.vsk", encodePreset(preset));

        test::PanelFixture f;
        f.window->page().txtHost->setText(QStringLiteral("0.0.0.0"));
        // Something live on the device that the preset keeps.
        f.device.state().crosspoints[0] = true;
        CommandLine line;
        if (!host.isEmpty())
            line.hosts = {{host, {}}};
        line.presetPath = path;
        line.fullLoad = fullLoad;
        QCoro::waitFor(f.window->startFrom(line));
        QCOMPARE(f.window->page().txtHost->text(), QStringLiteral("127.0.0.1"));
        for (int k = 0; k < CrosspointCount; ++k)
            QCOMPARE(f.device.state().crosspoints[static_cast<std::size_t>(k)],
                     preset.crosspoints[static_cast<std::size_t>(k)] == 1);
        for (int g = 0; g < GainCount; ++g) {
            // A negative entry is a gain the preset leaves out; the device then holds
            // NeutralGainEntry, as a full load or a neutral start leaves it.
            const int entry = preset.gains[static_cast<std::size_t>(g)];
            QCOMPARE(f.device.state().gains[static_cast<std::size_t>(g)],
                     entry >= 0 ? entry : NeutralGainEntry);
        }
        QCOMPARE(f.window->page().controls().name(0)->text(), preset.names[0]);
        QCOMPARE(f.sentLines().contains(QStringLiteral("All Off")), fullLoad);
        if (fullLoad) {
            QCOMPARE(f.prompts.messages, QStringList{});
        } else {
            QCOMPARE(f.prompts.messages, QStringList{});
            QVERIFY2(f.window->page().lastNote().endsWith(QStringLiteral("the device matches")),
                     qPrintable(f.window->page().lastNote()));
            // Only changes went out: crosspoint 0 was on at the device and in the preset, so it
            // was never turned off.
            QVERIFY(!f.sentLines().contains(QStringLiteral("D 1>D 1Off")));
        }
    }

    void presetWhenTheDeviceDoesNotConnect() {
        test::PanelFixture f;
        QTcpServer closed;
        // A port taken from a listener that is closed at once, so nothing listens there and the
        // connect is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        f.window->page().txtPort->setText(QString::number(closed.serverPort()));
        closed.close();
        // The preset's bytes are copied from the fixture, or left empty if the fixture cannot be
        // opened.
        const QString path = write("offline.vsk", [] {
            QFile source(fixture("front-of-house.vsk"));
            return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        }());
        CommandLine line;
        line.presetPath = path;
        QCoro::waitFor(f.window->startFrom(line));
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not connected"));
        QCOMPARE(f.prompts.messages.size(), 1);
        // One message, naming the path, and nothing sent: the load is given up when the device
        // does not connect.
        QVERIFY(f.prompts.messages[0].startsWith(QStringLiteral("Cannot load ") + path));
        QVERIFY(f.sentLines().isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
