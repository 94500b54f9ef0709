// The protected outputs of a device address: read whole or not at all, a
// damaged file set aside and never written over.
#include "presets/protection_store.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;

namespace {

// Returns true only when the file opened and every byte went out, so a short write counts as
// failure; opening WriteOnly on a QFile also truncates what was there.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a missing file and an empty one compare the same
// here.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Drives ProtectionStore through its codec, per-device file names, saves that keep the old file
// when they fail, set-aside of damaged files, locked changes shared by two stores, and the default
// folder that must match Qt's.
class TestProtectionStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs raw file bytes with the text of the outputs they decode to. The accepted rows
    // show the one form the store takes: the header, then exactly one LF-ended line of
    // single-spaced outputs from 1 to 24, rising, with no padding or sign.
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outputs"); // "damaged" when refused
        const QByteArray head = "VESKAR24 protected outputs\n";
        // An empty list is still a line of its own: header plus a bare LF, whose outputs render as
        // "".
        QTest::newRow("none") << head + "\n"
                              << "";
        QTest::newRow("some") << head + "1 3 24\n"
                              << "1 3 24";
        // Without its final LF, "1 3 2" could pass as a shorter list, so a cut file is refused
        // rather than read as fewer protections.
        QTest::newRow("cut short") << head + "1 3 2"
                                   << "damaged";
        // The list line must be there even when it is empty.
        QTest::newRow("no list") << head << "damaged";
        QTest::newRow("no header") << QByteArray("1 3\n") << "damaged";
        QTest::newRow("out of range") << head + "25\n"
                                      << "damaged";
        QTest::newRow("zero") << head + "0\n"
                              << "damaged";
        // Duplicates and falling order are refused, so each set of outputs has exactly one
        // encoding and the round trip in decode() can hold.
        QTest::newRow("twice") << head + "3 3\n"
                               << "damaged";
        QTest::newRow("out of order") << head + "5 3\n"
                                      << "damaged";
        // This row and the next four are numbers or spacing that encode would never write; each is
        // refused rather than read leniently.
        QTest::newRow("leading zero") << head + "03\n"
                                      << "damaged";
        QTest::newRow("sign") << head + "+3\n"
                              << "damaged";
        QTest::newRow("double space") << head + "3  5\n"
                                      << "damaged";
        QTest::newRow("trailing space") << head + "3 \n"
                                        << "damaged";
        QTest::newRow("three digits") << head + "3 100\n"
                                      << "damaged";
        // The length 5 is given so the NUL stays inside the array instead of ending the literal.
        QTest::newRow("NUL") << head + QByteArray("3\0 4\n", 5) << "damaged";
        QTest::newRow("CR LF") << head + "3\r\n"
                               << "damaged";
        QTest::newRow("second list") << head + "3\n4\n"
                                     << "damaged";
        // A line in some other file format must come back damaged, not as an empty list.
        QTest::newRow("settings line") << QByteArray("x=\"unterminated\n") << "damaged";
    }
    // A refused row must give no value and a non-empty problem. An accepted row must re-encode to
    // exactly its input bytes, which is what makes the form canonical.
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outputs);
        QString problem;
        const auto read = ProtectionStore::decode(bytes, &problem);
        if (outputs == QLatin1String("damaged")) {
            QVERIFY(!read);
            QVERIFY(!problem.isEmpty());
            return;
        }
        QVERIFY(read);
        QCOMPARE(QString::fromStdString(read->text()), outputs);
        QCOMPARE(ProtectionStore::encode(*read), bytes);
    }

    void keptPerAddress() {
        QTemporaryDir dir;
        // The store is given a folder that does not exist yet.
        const ProtectionStore store(dir.path() + QStringLiteral("/protections"));
        // With no file for the address, the state is None, not Damaged.
        QCOMPARE(store.load(DeviceIdentity{"127.0.0.5"}, true).state,
                 ProtectionStore::Read::State::None);
        ProtectedOutputs outputs;
        outputs.set(7, true);
        QVERIFY(store.save(DeviceIdentity{"127.0.0.5"}, outputs));
        const auto read = store.load(DeviceIdentity{"127.0.0.5"}, true);
        QCOMPARE(read.state, ProtectionStore::Read::State::Read);
        QCOMPARE(read.outputs, outputs);
        // Saving for .5 leaves .6 with an empty set: files are per address.
        QCOMPARE(store.load(DeviceIdentity{"127.0.0.6"}, true).outputs, ProtectedOutputs{});
        // An address with ".." parts must still map into the store's folder: the path starts with
        // folder + "/" and has no "/../" step.
        QVERIFY(store.pathFor(DeviceIdentity{"../../x"}).startsWith(store.folder() + u'/'));
        QVERIFY(!store.pathFor(DeviceIdentity{"../../x"}).contains(QStringLiteral("/../")));
    }

    // A disk that fills up part way leaves the old list, never a cut one.
    void aShortWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        const ProtectionStore store(dir.path());
        ProtectedOutputs few;
        few.set(3, true);
        QVERIFY(store.save(DeviceIdentity{"h"}, few));
        const QByteArray old = readFile(store.pathFor(DeviceIdentity{"h"}));
        ProtectedOutputs all;
        for (int output = 1; output <= 24; ++output)
            all.set(output, true);
        {
            // Worked numbers: the old file is the 27-byte header plus "3\n", 29 bytes. The limit
            // is 33, while all 24 outputs encode to 90 bytes, so the new write is cut short. The
            // limit ends with the block, before the checks.
            const test::FileSizeLimit limit(old.size() + 4);
            QVERIFY(!store.save(DeviceIdentity{"h"}, all));
        }
        QCOMPARE(readFile(store.pathFor(DeviceIdentity{"h"})), old);
        // One file left: the failed save leaves no partial or temporary file beside the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QCOMPARE(store.load(DeviceIdentity{"h"}, false).outputs, few);
    }

    // Set aside under a name not yet taken; never written over, not even
    // by a save that comes before the set-aside.
    void damagedFileIsSetAside() {
        QTemporaryDir dir;
        const ProtectionStore store(dir.path());
        const QString path = store.pathFor(DeviceIdentity{"h"});
        // Bytes with no header make the file damaged.
        QVERIFY(writeFile(path, "first damage"));
        // A save refuses to replace a damaged file it has not yet set aside.
        QVERIFY(!store.save(DeviceIdentity{"h"}, ProtectedOutputs{}));
        QCOMPARE(readFile(path), QByteArray("first damage"));
        // With false, a load only reports the damage: nothing is renamed and setAside stays empty.
        auto read = store.load(DeviceIdentity{"h"}, false); // as veskar24ctl reads
        QCOMPARE(read.state, ProtectionStore::Read::State::Damaged);
        QVERIFY(read.setAside.isEmpty());
        QCOMPARE(readFile(path), QByteArray("first damage"));
        // With true, the damaged file is renamed to path + ".damaged" and flagged unchecked, which
        // frees the path for a save.
        read = store.load(DeviceIdentity{"h"}, true);
        QCOMPARE(read.setAside, path + QStringLiteral(".damaged"));
        QVERIFY(read.unchecked);
        QVERIFY(!QFile::exists(path));
        // Until the operator has seen it, even across a restart.
        QVERIFY(store.save(DeviceIdentity{"h"}, ProtectedOutputs{}));
        // The flag outlives the save; only setChecked clears it.
        QVERIFY(store.load(DeviceIdentity{"h"}, true).unchecked);
        store.setChecked(DeviceIdentity{"h"});
        QVERIFY(!store.load(DeviceIdentity{"h"}, true).unchecked);
        QVERIFY(QFile::remove(path));
        QVERIFY(writeFile(path, "second damage"));
        // ".damaged" is taken, so the next free name is ".damaged-2"; the first set-aside file
        // keeps its bytes.
        read = store.load(DeviceIdentity{"h"}, true);
        QCOMPARE(read.setAside, path + QStringLiteral(".damaged-2"));
        QCOMPARE(readFile(path + QStringLiteral(".damaged")), QByteArray("first damage"));
        QCOMPARE(readFile(path + QStringLiteral(".damaged-2")), QByteArray("second damage"));
        QVERIFY(store.save(DeviceIdentity{"h"}, ProtectedOutputs{}));
    }

    // Each change is made to what is kept now, under the device's lock: two
    // panels on one home keep each other's protections; one that cannot have
    // the lock writes nothing.
    void changesKeepEachOthers() {
        QTemporaryDir dir;
        // Two stores on one folder stand for two panels sharing the files.
        const ProtectionStore first(dir.path());
        const ProtectionStore second(dir.path());
        const DeviceIdentity foh{"127.0.0.1"};
        const auto one = first.change(foh, 1, true);
        QVERIFY(one.ok);
        // The second store starts from what is on disk, so it adds 2 to the 1 the first store
        // saved and gets "1 2".
        const auto two = second.change(foh, 2, true);
        QVERIFY(two.ok);
        QCOMPARE(QString::fromStdString(two.outputs.text()), QStringLiteral("1 2"));
        // Turning 1 off from the first store leaves the second's 2, so neither writes back a stale
        // copy.
        QVERIFY(first.change(foh, 1, false).ok);
        QCOMPARE(QString::fromStdString(second.load(foh, false).outputs.text()),
                 QStringLiteral("2"));
        {
            // The test takes the same lock file a change uses, path + ".lock"; tryLock(0) does not
            // wait.
            QLockFile held(first.pathFor(foh) + QStringLiteral(".lock"));
            QVERIFY(held.tryLock(0));
            // A change that cannot get the lock fails with this exact problem text and writes
            // nothing.
            const auto refused = second.change(foh, 5, true);
            QVERIFY(!refused.ok);
            QCOMPARE(refused.problem, QStringLiteral("another panel holds it"));
        }
        QCOMPARE(QString::fromStdString(first.load(foh, false).outputs.text()),
                 QStringLiteral("2"));
        // A file that cannot be read is never changed.
        QVERIFY(writeFile(first.pathFor(foh), "damage"));
        // A change on a damaged file fails and leaves its bytes unchanged.
        QVERIFY(!second.change(foh, 5, true).ok);
        QCOMPARE(readFile(first.pathFor(foh)), QByteArray("damage"));
    }

    // Kept by address and port; what earlier versions kept under the name
    // the device was typed as is read until the device has its own file.
    void keptByIdentity() {
        QTemporaryDir dir;
        const ProtectionStore store(dir.path());
        const DeviceIdentity device{"127.0.0.1", DevicePort, "localhost"};
        // At DevicePort the file is named by the address alone; any other port is appended after
        // "_".
        QCOMPARE(QFileInfo(store.pathFor(device)).fileName(),
                 QStringLiteral("127.0.0.1.protected"));
        QCOMPARE(QFileInfo(store.pathFor(DeviceIdentity{"127.0.0.1", 4000})).fileName(),
                 QStringLiteral("127.0.0.1_4000.protected"));
        // A file under the typed name "localhost".
        QVERIFY(writeFile(dir.path() + QStringLiteral("/localhost.protected"),
                          "VESKAR24 protected outputs\n3\n"));
        // Without the extra name, that file is not looked at.
        QCOMPARE(store.load(device, true).state, ProtectionStore::Read::State::None);
        QCOMPARE(store.load(device, true, QStringLiteral("localhost")).outputs.text(),
                 std::string("3"));
        // The change starts from the list read under "localhost" (3) and writes "3 4" to the
        // address's own file, which later loads read first.
        QVERIFY(store.change(device, 4, true, QStringLiteral("localhost")).ok);
        QCOMPARE(store.load(device, true).outputs.text(), std::string("3 4"));
    }

    // The panel reaches its files by name as text: where that name is not
    // UTF-8 it finds another folder, so what it protects there is unknown.
    void aFolderNotNamedInUtf8IsNoProof() {
        QTemporaryDir dir;
        // The last part of this folder name holds a byte that is not valid UTF-8.
        const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/b\xFChne";
        const DeviceProtectionsRead read = readDeviceProtections(folder, "127.0.0.1", {});
        // The read must be Damaged with a problem, not None, since None would read as nothing
        // being protected.
        QCOMPARE(read.file.state, ProtectionsFileRead::State::Damaged);
        QVERIFY(!read.file.problem.empty());
    }

    // veskar24ctl finds the folder without Qt: wherever the panel's data go,
    // it must look in the same place, or it would send to protected outputs.
    void theFolderIsWhereThePanelsDataAre_data() {
        // Rows cover set and unset XDG_DATA_HOME, doubled and trailing slashes, relative paths,
        // "." and ".." steps, a home above the root, and an empty home.
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("home");
        QTest::newRow("data home") << QByteArray("/srv/show/data") << QByteArray("/home/a");
        QTest::newRow("data home, trailing slash") << QByteArray("/srv//data/") << QByteArray("/h");
        QTest::newRow("relative data home") << QByteArray("data") << QByteArray("/home/a");
        QTest::newRow("home") << QByteArray() << QByteArray("/home/a");
        QTest::newRow("home to clean") << QByteArray() << QByteArray("/home//a/./b/../c/");
        QTest::newRow("home above the root") << QByteArray() << QByteArray("/../../h");
        QTest::newRow("relative home") << QByteArray() << QByteArray("x/../../y");
        QTest::newRow("no home") << QByteArray() << QByteArray();
    }
    void theFolderIsWhereThePanelsDataAre() {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, home);
        const QByteArray keptData = qgetenv("XDG_DATA_HOME");
        const QByteArray keptHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("HOME", home);
        const QString qt = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/veskar24/veskar24/protections");
        const QString ours = ProtectionStore::defaultFolder();
        // The environment is put back before QCOMPARE, because a failing comparison returns at
        // once and would leave it changed for later tests.
        qputenv("XDG_DATA_HOME", keptData);
        qputenv("HOME", keptHome);
        QCOMPARE(ours, qt);
    }
};

// Runs with a QCoreApplication; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestProtectionStore)
#include "tst_protection_store.moc"
