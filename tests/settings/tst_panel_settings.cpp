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

using namespace veskar;

namespace {

int told(const EventLog& log, const QString& key) {
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(QStringLiteral("Setting %1 is").arg(key)) ? 1 : 0;
    return n;
}

} // namespace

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
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("logged");
        QTest::newRow("true") << QByteArray("true") << true << false;
        QTest::newRow("false") << QByteArray("false") << false << false;
        QTest::newRow("empty") << QByteArray("") << false << true;
        QTest::newRow("yes") << QByteArray("yes") << false << true;
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("True") << QByteArray("True") << false << true;
        QTest::newRow("spaced") << QByteArray("\" true\"") << false << true;
        QTest::newRow("list") << QByteArray("true, true") << false << true;
    }
    void strictFlags() {
        QFETCH(QByteArray, text);
        QFETCH(bool, on);
        QFETCH(bool, logged);
        writeFile("[Device]\nFollow=" + text + "\nReconnect=" + text + "\n[Scenes]\nOpen=" + text +
                  "\n[RemoteControl]\nEnabled=" + text + "\nAllNetworks=" + text + "\n");
        EventLog log;
        PanelSettings settings(&log);
        for (int twice = 0; twice < 2; ++twice) {
            QCOMPARE(settings.follow(), on);
            QCOMPARE(settings.reconnect(), on);
            QCOMPARE(settings.scenesOpen(), on);
            QCOMPARE(settings.savedRemote().enabled, on);
            QCOMPARE(settings.savedRemote().allNetworks, on);
        }
        // Once for each key and text: every row's text is new to the process.
        for (const char* key : {"Device/Follow", "Device/Reconnect", "Scenes/Open",
                                "RemoteControl/Enabled", "RemoteControl/AllNetworks"})
            QCOMPARE(told(log, QLatin1String(key)), logged ? 1 : 0);
    }

    void firstStartDefaults() {
        const PanelSettings settings;
        QVERIFY(!settings.follow());
        QVERIFY(!settings.reconnect());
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
        QSettings().setValue(QStringLiteral("Scenes/Folder"), QStringLiteral("/saved"));
        PanelSettings settings;
        settings.followForRun(7);
        settings.reconnectForRun();
        settings.scenesForRun(QStringLiteral("/show"));
        settings.remoteForRun(9100);
        QVERIFY(settings.follow());
        QCOMPARE(settings.followSeconds(), 7);
        QVERIFY(settings.reconnect());
        QCOMPARE(settings.scenesFolder(), QStringLiteral("/show"));
        QCOMPARE(settings.remote(), (RemoteSettings{true, 9100, false}));
        // What the window does with them as it shows them.
        settings.setFollow(true);
        settings.setReconnect(true);
        settings.setScenesOpen(true);
        settings.setScenesFolder(QStringLiteral("/other show"));
        QCOMPARE(settings.scenesFolder(), QStringLiteral("/other show"));
        QCOMPARE(QSettings().allKeys(), QStringList{QStringLiteral("Scenes/Folder")});
        QCOMPARE(QSettings().value(QStringLiteral("Scenes/Folder")).toString(),
                 QStringLiteral("/saved"));
        const PanelSettings next;
        QVERIFY(!next.follow());
        QCOMPARE(next.remote(), RemoteSettings{});

        // The operator's own change is saved and ends the run's option.
        settings.setFollow(false);
        QVERIFY(!settings.follow());
        QCOMPARE(QSettings().value(QStringLiteral("Device/Follow")).toBool(), false);
        QVERIFY(QSettings().contains(QStringLiteral("Device/Follow")));
        settings.setRemote({true, 9200, true});
        QCOMPARE(settings.remote(), (RemoteSettings{true, 9200, true}));
        QCOMPARE(next.savedRemote(), (RemoteSettings{true, 9200, true}));
    }

    // Earlier versions kept protections under the device's address.
    void oldProtections() {
        QSettings().setValue(QStringLiteral("ProtectedOutputs/desk_1"), QStringLiteral("3 17"));
        PanelSettings settings;
        QCOMPARE(settings.oldProtections(QStringLiteral(" desk/1 ")), QStringLiteral("3 17"));
        QVERIFY(!settings.oldProtections(QStringLiteral("desk")));
        settings.forgetOldProtections(QStringLiteral("desk/1"));
        QVERIFY(!settings.oldProtections(QStringLiteral("desk/1")));
        QVERIFY(QSettings().allKeys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPanelSettings)
#include "tst_panel_settings.moc"
