// The settings kept between runs: what a hand-edited file is read as, the
// defaults of a first start, and one run's own options that never reach
// the file.
#include "link/event_log.h"
#include "settings/panel_settings.h"
#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace veskar;

namespace {

// Counts the log lines containing "Setting <key> is". The tests expect 0 or 1, so a key's value is
// reported at most once.
int told(const EventLog& log, const QString& key) {
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(QStringLiteral("Setting %1 is").arg(key)) ? 1 : 0;
    return n;
}

} // namespace

// Uses the same temporary-directory settings as the device-list tests, cleared before each test
// function.
class TestPanelSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("veskar24"));
        QCoreApplication::setApplicationName(QStringLiteral("veskar24"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() { QSettings().clear(); }

    // A yes/no setting is on only when it says exactly "true".
    void strictFlags_data() {
        // "text" is placed raw after '=' in the file. "logged" says whether the key's value should
        // appear in the log.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("logged");
        QTest::newRow("true") << QByteArray("true") << true << false;
        QTest::newRow("false") << QByteArray("false") << false << false;
        QTest::newRow("empty") << QByteArray("") << false << true;
        QTest::newRow("yes") << QByteArray("yes") << false << true;
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("True") << QByteArray("True") << false << true;
        // The quotes keep the leading space through INI parsing.
        QTest::newRow("spaced") << QByteArray("\" true\"") << false << true;
        // Unquoted, the comma makes the value a list.
        QTest::newRow("list") << QByteArray("true, true") << false << true;
    }
    void strictFlags() {
        QFETCH(QByteArray, text);
        QFETCH(bool, on);
        QFETCH(bool, logged);
        // The same text goes into five yes/no keys across three groups.
        writeFile("[Device]\nFollow=" + text + "\nReconnect=" + text + "\n[Scenes]\nOpen=" + text +
                  "\n[RemoteControl]\nEnabled=" + text + "\nAllNetworks=" + text + "\n");
        EventLog log;
        PanelSettings settings(&log);
        // Reading twice must give the same values and add no log line; the count below checks
        // that.
        for (int twice = 0; twice < 2; ++twice) {
            // The empty key stands for a panel with one unnamed device.
            QCOMPARE(settings.follow({}), on);
            QCOMPARE(settings.reconnect({}), on);
            QCOMPARE(settings.scenesOpen(), on);
            QCOMPARE(settings.savedRemote().enabled, on);
            QCOMPARE(settings.savedRemote().allNetworks, on);
        }
        // Once for each key and text: every row's text is new to the process.
        for (const char* key : {"Device/Follow", "Device/Reconnect", "Scenes/Open",
                                "RemoteControl/Enabled", "RemoteControl/AllNetworks"})
            QCOMPARE(told(log, QLatin1String(key)), logged ? 1 : 0);
    }

    // On empty settings: follow and reconnect are off, the follow interval is 2 seconds, there is
    // no host or scene folder, the remote settings are the defaults with port 9024, and no address
    // has old protections.
    void firstStartDefaults() {
        const PanelSettings settings;
        QVERIFY(!settings.follow({}));
        QVERIFY(!settings.reconnect({}));
        QCOMPARE(settings.followSeconds(), 2);
        QVERIFY(settings.lastHost().isEmpty());
        QVERIFY(!settings.scenesOpen());
        QVERIFY(settings.scenesFolder().isEmpty());
        QCOMPARE(settings.savedRemote(), RemoteSettings{});
        QCOMPARE(settings.savedRemote().port, quint16{9024});
        QVERIFY(!settings.oldProtections(QStringLiteral("127.0.0.1")));
    }

    // Hand-edited numbers are held to what the panel can use.
    void numbers_data() {
        // The interval is held to 1..60: 0 gives 1, 600 gives 60, and a word gives 1. A port of 0,
        // of 65536 or a word falls back to 9024.
        QTest::addColumn<QByteArray>("interval");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<int>("remotePort");
        QTest::newRow("in range") << QByteArray("5") << 5 << QByteArray("9100") << 9100;
        QTest::newRow("low") << QByteArray("0") << 1 << QByteArray("0") << 9024;
        QTest::newRow("high") << QByteArray("600") << 60 << QByteArray("65536") << 9024;
        QTest::newRow("words") << QByteArray("often") << 1 << QByteArray("any") << 9024;
    }
    void numbers() {
        QFETCH(QByteArray, interval);
        QFETCH(int, seconds);
        QFETCH(QByteArray, port);
        QFETCH(int, remotePort);
        writeFile("[Follow]\nIntervalSeconds=" + interval + "\n[RemoteControl]\nPort=" + port +
                  "\n");
        const PanelSettings settings;
        QCOMPARE(settings.followSeconds(), seconds);
        QCOMPARE(int(settings.savedRemote().port), remotePort);
    }

    // The command line's options hold for the run and leave the file as it was.
    void runOptionsAreNotSaved() {
        // A folder is saved before the run's options, so the test can show that it stays
        // untouched.
        QSettings().setValue(QStringLiteral("Scenes/Folder"), QStringLiteral("/saved"));
        PanelSettings settings;
        // Sets follow on with an interval of 7 seconds for this object only.
        settings.followForRun(7);
        settings.reconnectForRun();
        settings.scenesForRun(QStringLiteral("/show"));
        // remote() then reports enabled, port 9100 and the third field false.
        settings.remoteForRun(9100);
        QVERIFY(settings.follow({}));
        QCOMPARE(settings.followSeconds(), 7);
        QVERIFY(settings.reconnect({}));
        QCOMPARE(settings.scenesFolder(), QStringLiteral("/show"));
        QCOMPARE(settings.remote(), (RemoteSettings{true, 9100, false}));
        // What the window does with them as it shows them.
        settings.setFollow({}, true);
        // Setting values already in effect writes nothing. While the run's folder holds, a new
        // folder changes what this object returns but not the saved "/saved".
        settings.setReconnect({}, true);
        settings.setScenesOpen(true);
        settings.setScenesFolder(QStringLiteral("/other show"));
        QCOMPARE(settings.scenesFolder(), QStringLiteral("/other show"));
        QCOMPARE(QSettings().allKeys(), QStringList{QStringLiteral("Scenes/Folder")});
        QCOMPARE(QSettings().value(QStringLiteral("Scenes/Folder")).toString(),
                 QStringLiteral("/saved"));
        // An instance built after the run options sees none of them, so they live only in the
        // object they were given to.
        const PanelSettings next;
        QVERIFY(!next.follow({}));
        QCOMPARE(next.remote(), RemoteSettings{});

        // The operator's own change is saved and ends the run's option.
        settings.setFollow({}, false);
        // Turning follow off differs from the run's value, so it is saved as an explicit false;
        // the contains check proves the key exists.
        QVERIFY(!settings.follow({}));
        QCOMPARE(QSettings().value(QStringLiteral("Device/Follow")).toBool(), false);
        QVERIFY(QSettings().contains(QStringLiteral("Device/Follow")));
        // next was built earlier, yet savedRemote shows the new values, so it reads the stored
        // settings afresh.
        settings.setRemote({true, 9200, true});
        QCOMPARE(settings.remote(), (RemoteSettings{true, 9200, true}));
        QCOMPARE(next.savedRemote(), (RemoteSettings{true, 9200, true}));
    }

    // Follow Device and Reconnect Automatically are each device's own, read
    // afresh as a restart reads them; the single pair earlier versions kept
    // is the first device's until it has its own.
    void optionsPerDevice_data() {
        // "kept" entries are key=text pairs written through QSettings. "first" marks the first
        // device of the list, and an empty device name means the one unnamed device.
        QTest::addColumn<QStringList>("kept"); // key=text
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("reconnect");
        const QStringList earlier{"Device/Follow=true", "Device/Reconnect=true"};
        QTest::newRow("nothing kept") << QStringList{} << "FOH" << true << false << false;
        // The pair kept under Device applies to the one unnamed device and to the first device.
        QTest::newRow("earlier: the one device") << earlier << "" << true << true << true;
        QTest::newRow("earlier: the first device") << earlier << "FOH" << true << true << true;
        // A device that is not first inherits nothing from the earlier pair.
        QTest::newRow("earlier: not another") << earlier << "Stage" << false << false << false;
        // A device's own key overrides only that key: Follow still comes from the earlier pair.
        QTest::newRow("its own over the earlier")
            << (earlier + QStringList{"DeviceOptions/foh/Reconnect=false"}) << "FOH" << true << true
            << false;
        // Option groups are keyed by the lowercased name, so "STAGE" finds "stage".
        QTest::newRow("its own, any case of its name")
            << QStringList{"DeviceOptions/stage/Follow=true"} << "STAGE" << false << true << false;
        QTest::newRow("another's own")
            << QStringList{"DeviceOptions/stage/Follow=true", "DeviceOptions/stage/Reconnect=true"}
            << "FOH" << true << false << false;
        // The strict rule for yes/no values holds here too: "yes" reads as off.
        QTest::newRow("a hand edit is off")
            << QStringList{"DeviceOptions/stage/Follow=yes"} << "Stage" << false << false << false;
    }
    void optionsPerDevice() {
        QFETCH(QStringList, kept);
        QFETCH(QString, device);
        QFETCH(bool, first);
        QFETCH(bool, follow);
        QFETCH(bool, reconnect);
        for (const QString& pair : kept)
            QSettings().setValue(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        const PanelSettings settings;
        QCOMPARE(settings.follow({device, first}), follow);
        QCOMPARE(settings.reconnect({device, first}), reconnect);
    }

    // A device's change is saved as its own and touches no other device.
    void anOptionIsSavedForItsDeviceAlone() {
        // An earlier version's global Reconnect is on, which the first device would inherit.
        QSettings().setValue(QStringLiteral("Device/Reconnect"), true); // an earlier version's
        PanelSettings settings;
        const DeviceOptionsKey foh{QStringLiteral("FOH"), true};
        const DeviceOptionsKey stage{QStringLiteral("Stage"), false};
        settings.setReconnect(stage, true);
        settings.setFollow(foh, true);
        settings.setReconnect(foh, false);
        // FOH's own false Reconnect overrides the inherited true; Stage's Follow was never set, so
        // it stays off.
        const PanelSettings next;
        QVERIFY(next.follow(foh));
        QVERIFY(!next.reconnect(foh));
        QVERIFY(!next.follow(stage));
        QVERIFY(next.reconnect(stage));
        QCOMPARE(QSettings().value(QStringLiteral("DeviceOptions/stage/Reconnect")).toBool(), true);
        QVERIFY(!QSettings().contains(QStringLiteral("DeviceOptions/stage/Follow")));
        // Setting what is in effect writes nothing.
        settings.setFollow(stage, false);
        // Stage's Follow is already off, so setting it off adds no key.
        QVERIFY(!QSettings().contains(QStringLiteral("DeviceOptions/stage/Follow")));
    }

    // A renamed device takes its options along; one removed leaves none for
    // the next device of its name.
    void theListCarriesTheOptions() {
        PanelSettings settings;
        const QString a = QStringLiteral("127.0.0.1");
        const QString b = QStringLiteral("127.0.0.2");
        const QString c = QStringLiteral("127.0.0.3");
        // Sets the unnamed device's option, which is stored under the Device group.
        settings.setReconnect({}, true); // the one device, before it had a name
        QCOMPARE(settings.setDevices({{a, QStringLiteral("FOH")},
                                      {b, QStringLiteral("Stage")},
                                      {c, QStringLiteral("Mon")}}),
                 QString());
        // Once a list is written, the first device inherits what the unnamed device had.
        QVERIFY(settings.reconnect({QStringLiteral("FOH"), true}));
        settings.setFollow({QStringLiteral("Stage"), false}, true);
        settings.setReconnect({QStringLiteral("Mon"), false}, true);

        // FOH and Stage swap names: each device keeps its own.
        QCOMPARE(settings.setDevices({{a, QStringLiteral("Stage")},
                                      {b, QStringLiteral("FOH")},
                                      {c, QStringLiteral("Mon")}}),
                 QString());
        // The options follow the address across the name swap: the device at a, now Stage, keeps
        // Reconnect; the one at b, now FOH, keeps Follow.
        const PanelSettings next;
        QVERIFY(next.reconnect({QStringLiteral("Stage"), true}));
        QVERIFY(!next.follow({QStringLiteral("Stage"), true}));
        QVERIFY(next.follow({QStringLiteral("FOH"), false}));
        QVERIFY(!next.reconnect({QStringLiteral("FOH"), false}));

        // Dropping the device at c removes its options. Re-adding it as "mon", which is the same
        // group name as "Mon", finds nothing.
        QCOMPARE(settings.setDevices({{a, QStringLiteral("Stage")}, {b, QStringLiteral("FOH")}}),
                 QString());
        QCOMPARE(settings.setDevices({{a, QStringLiteral("Stage")},
                                      {b, QStringLiteral("FOH")},
                                      {c, QStringLiteral("mon")}}),
                 QString());
        QVERIFY(!next.reconnect({QStringLiteral("mon"), false}));

        // Back to one device without a name: the first device's options with it.
        settings.setFollow({QStringLiteral("Stage"), true}, true);
        // The first device's options move back to the Device group, and the DeviceOptions group
        // goes away.
        QCOMPARE(settings.setDevices({{a, QString()}}), QString());
        QVERIFY(next.reconnect({}));
        QVERIFY(next.follow({}));
        QVERIFY(QSettings().childGroups().contains(QStringLiteral("Device")));
        QVERIFY(!QSettings().childGroups().contains(QStringLiteral("DeviceOptions")));
    }

    // --follow and --reconnect hold for every device of the run, one the
    // run adds too; the operator's change on one device is saved for it and
    // leaves the others on for the run.
    void runOptionsHoldForEveryDevice() {
        // The run options are set on this object only, so nothing is written to the file.
        PanelSettings settings;
        settings.followForRun(0);
        settings.reconnectForRun();
        const std::array<DeviceOptionsKey, 3> devices{DeviceOptionsKey{QStringLiteral("FOH"), true},
                                                      {QStringLiteral("Stage"), false},
                                                      {QStringLiteral("Added"), false}};
        // Each device is on for the run, including "Added", which had no options before. Setting
        // follow on as the window shows it writes nothing.
        for (const DeviceOptionsKey& device : devices) {
            QVERIFY(settings.follow(device));
            QVERIFY(settings.reconnect(device));
            settings.setFollow(device, true); // as the window shows it
        }
        QVERIFY(QSettings().allKeys().isEmpty());
        // Turning one device's reconnect off saves only that device's key; FOH stays on for the
        // run.
        settings.setReconnect(devices[1], false);
        QVERIFY(!settings.reconnect(devices[1]));
        QVERIFY(settings.reconnect(devices[0]));
        QCOMPARE(QSettings().allKeys(),
                 QStringList{QStringLiteral("DeviceOptions/stage/Reconnect")});
        // Turned back on, Stage's setting is now saved as its own. A fresh instance sees Stage on
        // and FOH off, because the run option was never saved.
        settings.setReconnect(devices[1], true); // on again: now the operator's own
        QVERIFY(PanelSettings().reconnect(devices[1]));
        QVERIFY(!PanelSettings().reconnect(devices[0]));
    }

    // The page shown and the scene selected are taken back only where they
    // still fit: another folder's scene or a page beyond the list is nothing.
    void aRestartKeepsThePageAndTheScene_data() {
        // "shown" is the raw value, and a null array writes no Window group at all. "devices" is
        // the device count, and "page" is the expected zero-based index.
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("logged");
        QTest::newRow("none kept") << QByteArray() << 3 << 0 << false;
        // "2" with three devices is the third page; "3" would be one past the last, so it reads as
        // 0 and is logged.
        QTest::newRow("the third of three") << QByteArray("2") << 3 << 2 << false;
        QTest::newRow("a device since removed") << QByteArray("3") << 3 << 0 << true;
        QTest::newRow("one device left") << QByteArray("1") << 1 << 0 << true;
        QTest::newRow("below the first") << QByteArray("-1") << 3 << 0 << true;
        QTest::newRow("words") << QByteArray("Stage") << 3 << 0 << true;
        QTest::newRow("a list") << QByteArray("1, 2") << 3 << 0 << true;
    }
    void aRestartKeepsThePageAndTheScene() {
        QFETCH(QByteArray, shown);
        QFETCH(int, devices);
        QFETCH(int, page);
        QFETCH(bool, logged);
        // A null QByteArray writes an empty file, not an empty value.
        writeFile(shown.isNull() ? QByteArray() : "[Window]\nShownDevice=" + shown + "\n");
        EventLog log;
        const PanelSettings settings(&log);
        QCOMPARE(settings.shownDevice(devices), page);
        QCOMPARE(told(log, QStringLiteral("Window/ShownDevice")), logged ? 1 : 0);
    }

    // The selected scene is stored together with its folder and taken back only for that folder.
    void theSelectedSceneIsKeptForItsFolder() {
        PanelSettings settings;
        const QString show = QStringLiteral("/shows/tonight");
        QCOMPARE(settings.selectedScene(show), QString());
        settings.setSelectedScene(show, QStringLiteral("Scene 12"));
        const PanelSettings next;
        QCOMPARE(next.selectedScene(show), QStringLiteral("Scene 12"));
        // A trailing slash on the folder still counts as the same folder; another folder, or an
        // empty one, gives no scene.
        QCOMPARE(next.selectedScene(QStringLiteral("/shows/tonight/")), QStringLiteral("Scene 12"));
        QCOMPARE(next.selectedScene(QStringLiteral("/shows/matinee")), QString());
        QCOMPARE(next.selectedScene(QString()), QString());
        // Names holding a path separator or ".." read back as no scene.
        for (const char* name : {"../elsewhere", "a/b", "..", "a\\b"}) {
            settings.setSelectedScene(show, QLatin1String(name));
            QCOMPARE(next.selectedScene(show), QString());
        }
        // A hand-edited value with an unquoted comma reads as a list and gives no scene.
        writeFile("[Scenes]\nSelected=Act 1, Act 2\nSelectedIn=" + show.toUtf8() + "\n");
        QCOMPARE(next.selectedScene(show), QString());
    }

    // Earlier versions kept protections under the device's address.
    void oldProtections() {
        // The expected results show a lookup of " desk/1 " reaching the stored key desk_1.
        QSettings().setValue(QStringLiteral("ProtectedOutputs/desk_1"), QStringLiteral("3 17"));
        PanelSettings settings;
        QCOMPARE(settings.oldProtections(QStringLiteral(" desk/1 ")), QStringLiteral("3 17"));
        // A name that is only the front part of the key finds nothing.
        QVERIFY(!settings.oldProtections(QStringLiteral("desk")));
        // Forgetting removes the key, and no key is left anywhere.
        settings.forgetOldProtections(QStringLiteral("desk/1"));
        QVERIFY(!settings.oldProtections(QStringLiteral("desk/1")));
        QVERIFY(QSettings().allKeys().isEmpty());
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPanelSettings)
#include "tst_panel_settings.moc"
