// The last known setting of a device: kept whole, read back, and
// counted against what the device reports.
#include "presets/last_known_store.h"
#include "presets/preset_diff.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;

class TestLastKnown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Stored settings are keyed by host and port together. Before any save, nothing loads. After
    // the save, a different port or a different host still finds nothing. The loaded setting also
    // carries the host it was saved for.
    void keptPerAddress() {
        QTemporaryDir dir;
        // The "devices" subfolder does not exist yet inside the temporary folder, and the save
        // below must still succeed.
        const LastKnownStore store(dir.path() + QStringLiteral("/devices"));
        QVERIFY(!store.load(DeviceIdentity{"127.0.0.1", 10001}));
        PresetSetting setting;
        setting.crosspoints[5] = 1;
        setting.gains.fill(12);
        setting.gains[3] = 20;
        setting.names[0] = QStringLiteral("Vocal");
        QVERIFY(store.save(DeviceIdentity{"127.0.0.1", 10001}, setting));
        const auto read = store.load(DeviceIdentity{"127.0.0.1", 10001});
        QVERIFY(read);
        // matrixOf reduces both settings to the routes and gains they hold, so this checks that
        // crosspoint 5 and the changed gain survived the round trip.
        QCOMPARE(matrixOf(*read), matrixOf(setting));
        QCOMPARE(read->names[0], QStringLiteral("Vocal"));
        QCOMPARE(read->host, QStringLiteral("127.0.0.1"));
        QVERIFY(!store.load(DeviceIdentity{"127.0.0.1", 10002}));
        QVERIFY(!store.load(DeviceIdentity{"127.0.0.2", 10001}));
    }

    // A disk that fills up part way leaves the old setting, never a cut one.
    void aShortWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        const LastKnownStore store(dir.path());
        PresetSetting before;
        before.crosspoints[5] = 1;
        QVERIFY(store.save(DeviceIdentity{"h", 1}, before));
        // The bytes of the first save are kept so they can be compared after the failed second
        // save.
        QFile file(store.pathFor(DeviceIdentity{"h", 1}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();
        PresetSetting after = before;
        // Every name is made longer, so the new file needs more than the old size plus 8 bytes.
        after.names.fill(QStringLiteral("a longer name than before"));
        {
            // The braces end the limit's lifetime before the file is read back.
            const test::FileSizeLimit limit(old.size() + 8);
            QVERIFY(!store.save(DeviceIdentity{"h", 1}, after));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Exactly one file in the folder means the failed save left no partial or extra file
        // beside the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    // Whatever is typed in the address box stays inside the folder.
    void fileNameStaysInTheFolder_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("slashes") << QStringLiteral("../../etc/passwd");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("empty") << QString();
        QTest::newRow("ipv6") << QStringLiteral("::1");
        QTest::newRow("spaces") << QStringLiteral(" desk 1 ");
    }
    void fileNameStaysInTheFolder() {
        QFETCH(QString, host);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/devices");
        const LastKnownStore store(folder);
        const QString path = store.pathFor(DeviceIdentity{host.toStdString(), 10001});
        // The file's parent folder must equal the store's folder for every row, including a path
        // with "..", a backslash, an empty host and an IPv6 colon form.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(store.save(DeviceIdentity{host.toStdString(), 10001}, {}));
        QVERIFY(store.load(DeviceIdentity{host.toStdString(), 10001}));
        // Save and load work with that name, and only one file appears in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    void aDamagedFileIsNoSetting() {
        QTemporaryDir dir;
        const LastKnownStore store(dir.path());
        QFile file(store.pathFor(DeviceIdentity{"h", 1}));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds only an address line and one name line, far short of a full setting, so
        // load must report nothing.
        file.write("127.0.0.1\r\nname\r\n");
        file.close();
        QVERIFY(!store.load(DeviceIdentity{"h", 1}));
    }

    // A damaged file that could not be moved aside stays as it is: the
    // next save does not write over it.
    void aDamagedFileStaysWhenItCannotBeSetAside() {
        QTemporaryDir dir;
        const LastKnownStore store(dir.path());
        const QString path = store.pathFor(DeviceIdentity{"h", 1});
        const QByteArray damaged = "127.0.0.1\r\nname\r\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        // This creates ".damaged" and then ".damaged-2" through ".damaged-100" as empty files, so
        // all 100 names for setting the file aside are already taken.
        for (int n = 1; n <= 100; ++n) {
            QFile taken(path + (n == 1 ? QStringLiteral(".damaged")
                                       : QStringLiteral(".damaged-%1").arg(n)));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        // The damaged file is still reported as damaged, but with an empty setAside, because no
        // name was free for it.
        const LastKnownStore::Kept kept = store.take(DeviceIdentity{"h", 1});
        QVERIFY(kept.damaged);
        QVERIFY(kept.setAside.isEmpty());
        // With the damaged file left in place, the save refuses, and the original bytes are
        // checked to be unchanged.
        QVERIFY(!store.save(DeviceIdentity{"h", 1}, {}));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    // Only routes and gains are counted: two crosspoints plus gain 4 make 3 here, and the name
    // that the device does not hold adds nothing.
    void differencesCountRoutesAndGainsOnly() {
        PresetSetting known;
        known.gains.fill(12);
        known.crosspoints[1] = 1;
        known.crosspoints[2] = 1;
        known.gains[4] = 16;
        known.names[0] = QStringLiteral("not on the device");
        MatrixSetting device;
        device.gains.fill(12);
        QCOMPARE(lastKnownDifferences(known, device), std::size_t{3});
        device.crosspoints[1] = 1;
        device.crosspoints[2] = 1;
        device.gains[4] = 16;
        QCOMPARE(lastKnownDifferences(known, device), std::size_t{0});
        // A route present only on the device counts as well, so the comparison runs both ways.
        device.crosspoints[9] = 1; // a route the device has that was not known
        QCOMPARE(lastKnownDifferences(known, device), std::size_t{1});
    }
};

// The store tests need no widgets, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestLastKnown)
#include "tst_last_known.moc"
