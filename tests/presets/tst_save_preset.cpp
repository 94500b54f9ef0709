/*
 * Exercises the main window's preset save through scripted prompts. A test queues a file-dialog
 * answer, or none to cancel, runs the savePreset coroutine to its end with QCoro::waitFor, then
 * checks the bytes on disk and the messages shown. Cases cover dialog settings and starting
 * folders, the exact .vsk layout, characters the file cannot hold, a held preset slot, and failing
 * saves that must leave the old file: full or read-only disks, a file-size limit, and folders
 * where nothing can be created. init gives each test a fresh window and temporary folder; tests
 * that mount a tmpfs skip unless run as root.
 */
#include "app/main_window.h"
#include "presets/load_preset.h"
#include "presets/save_preset.h"
#include "support/file_size_limit.h"
#include "support/ordinary_user.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace veskar;
using test::OrdinaryUser;

namespace {
// "<missing>" keeps a missing file apart from an empty one in comparisons.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The saved file of a panel with the default address and names, crosspoint 0
// on and every gain at "0", written out line by line.
QByteArray examplePreset() {
    // Layout: the address line, 48 names (16 Dante then 8 Analogue, once for each side), 576
    // crosspoint lines, then 48 gain lines, 673 lines in all.
    QByteArrayList lines{"192.168.1.100"};
    for (int side = 0; side < 2; ++side) {
        for (int n = 1; n <= 16; ++n)
            lines << "Dante " + QByteArray::number(n);
        for (int n = 1; n <= 8; ++n)
            lines << "Analogue " + QByteArray::number(n);
    }
    // Only crosspoint 0 is on, matching savesTheExampleByteForByte's setCrosspointValue(0, 1).
    lines << " 1";
    for (int k = 1; k < 576; ++k)
        lines << " 0";
    // A gain entry of 12 is the gain the comment above calls "0".
    for (int g = 0; g < 48; ++g)
        lines << " 12";
    // The join leaves the last line without CRLF, so one is added; every line ends in CRLF.
    return lines.join("\r\n") + "\r\n";
}
} // namespace

class TestSavePreset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Prompts are cleared first, so no answer or message carries over between tests. emplace
    // replaces the previous temporary folder, and the new window gets the cleared prompts.
    void init() {
        prompts.messages.clear();
        prompts.requests.clear();
        prompts.answers.clear();
        window = std::make_unique<VESKAR24form>(prompts);
        tmp.emplace();
        QVERIFY(tmp->isValid());
    }
    // The window goes before the next init builds another; the temporary folder stays until the
    // next emplace.
    void cleanup() { window.reset(); }

    void dialogSettings() {
        // No answer is queued, so the dialog is cancelled and only the request it was shown is
        // checked.
        QCoro::waitFor(window->savePreset());
        QCOMPARE(prompts.requests.size(), 1);
        const FileDialogRequest& r = prompts.requests.first();
        QCOMPARE(r.filterDescription, QStringLiteral("Data files (*.vsk)"));
        QCOMPARE(r.defaultSuffix, QStringLiteral("vsk"));
        QVERIFY(r.confirmOverwrite);
        QVERIFY(!r.mustExist);
    }

    // Beside an installed program there is no "Data" folder: both dialogs then
    // start in the operator's own presets folder, made on first use.
    void dialogsStartInThePresetsFolder() {
        const QString home = tmp->filePath(QStringLiteral("home"));
        // HOME and XDG_CONFIG_HOME point into the temporary folder, so the presets folder is made
        // there.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", tmp->filePath(QStringLiteral("config")).toLocal8Bit());
        const QString program = tmp->filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(program));
        const QString presets = home + QStringLiteral("/Documents/VESKAR24 Presets");
        QCOMPARE(saveDialogRequest(program).initialFolder, presets);
        QVERIFY(QFileInfo(presets).isDir());
        QCOMPARE(loadDialogRequest(program).initialFolder, presets);

        // Once a Data folder exists beside the program, save starts in it, while load starts in
        // the program's folder itself.
        QVERIFY(QDir(program).mkdir(QStringLiteral("Data")));
        QCOMPARE(saveDialogRequest(program).initialFolder, program + QStringLiteral("/Data"));
        QCOMPARE(loadDialogRequest(program).initialFolder, program);
    }

    void namesOutsideTheCodePageAreNamedBeforeSaving() {
        window->page().txtHost->setText(QStringLiteral("stage\U0001F3A4"));
        window->page().controls().name(2)->setText(QStringLiteral("\u65E5\u672C \u65E5 Bühne"));
        window->page().controls().name(30)->setText(QStringLiteral("Mon\u2192itor"));
        const QString path = tmp->filePath(QStringLiteral("names.vsk"));
        prompts.answers << path;
        QCoro::waitFor(window->savePreset());
        // Labels count from one: name 2 is "Input 3", and name 30 is an output, 30 - 24 = 6, so
        // "Output 7".
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral(
                     "A preset file cannot hold these characters; they will be saved as \"?\":\r\n"
                     "Address: \U0001F3A4\r\n"
                     "Input 3 name: \u65E5\u672C\r\n"
                     "Output 7 name: \u2192")});
        const QList<QByteArray> lines = readAll(path).split('\n');
        QCOMPARE(lines[0], QByteArray("stage?\r"));
        QCOMPARE(lines[3], QByteArray("?? ? B\xFChne\r"));
    }

    void savesTheExampleByteForByte() {
        window->page().variables().SendEnabled = false;
        window->page().setCrosspointValue(0, 1);
        const QString path = tmp->filePath(QStringLiteral("example.vsk"));
        prompts.answers << path;
        QCoro::waitFor(window->savePreset());
        // A byte-for-byte comparison, so any change to spacing, line ends or line order fails
        // here.
        QCOMPARE(readAll(path), examplePreset());
    }

    void writesWhatTheWindowShows() {
        window->page().txtHost->setText(QStringLiteral(""));
        window->page().controls().name(0)->setText(QStringLiteral(" a, \"b\" "));
        window->page().controls().name(1)->setText(QString());
        window->page().controls().name(47)->setText(QStringLiteral("Bühne €"));
        window->page().setGainEntry(5, 0);
        window->page().setGainEntry(6, -1);
        const QString path = tmp->filePath(QStringLiteral("names.vsk"));
        prompts.answers << path;
        QCoro::waitFor(window->savePreset());
        const QList<QByteArray> lines = readAll(path).split('\n');
        // An empty address is an empty line; the name on the next line is kept exactly, spaces,
        // comma and quotes included, with no quoting.
        QCOMPARE(lines[0], QByteArray("\r"));
        QCOMPARE(lines[1], QByteArray(" a, \"b\" \r"));
        QCOMPARE(lines[2], QByteArray("\r"));
        QCOMPARE(lines[48], QByteArray("B\xFChne \x80\r"));
        QCOMPARE(lines[625 + 5], QByteArray(" 0\r"));
        QCOMPARE(lines[625 + 6], QByteArray("-1\r"));
    }

    void cancelWritesNothing() {
        QCoro::waitFor(window->savePreset());
        // An empty folder shows the cancelled save made nothing, not even a temporary file.
        QVERIFY(QDir(tmp->path()).isEmpty());
    }

    void saveWhileTheSlotIsHeldWritesNothing() {
        const QString path = tmp->filePath(QStringLiteral("held.vsk"));
        writeAll(path, "old");
        // The lease holds the preset slot for the whole test, as a preset being sent would.
        SlotLease load(window->controller().presetSlot());
        prompts.answers << path;
        QCoro::waitFor(window->savePreset());
        QCOMPARE(readAll(path), QByteArray("old"));
        // Refused with only a note in the window, not a message box.
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(window->page().lastNote(),
                 QStringLiteral("A preset is being sent to the device. Save "
                                "again when it has finished."));
    }

    void aFolderAsTheTargetSaysSo() {
        const QString path = tmp->filePath(QStringLiteral("folder.vsk"));
        QVERIFY(QDir(tmp->path()).mkdir(QStringLiteral("folder.vsk")));
        prompts.answers << path;
        QCoro::waitFor(window->savePreset());
        // The folder named like the target is left as it is, and one message names the path.
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages[0].startsWith(QStringLiteral("Cannot save ") + path));
    }

    // On a small file system of our own, the old file is there before the save.
    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<bool>("fillTheDisk");
        QTest::addColumn<bool>("remountReadOnly");
        QTest::addColumn<bool>("lockTheFolder"); // the file may change, nothing may be created
        QTest::addColumn<QString>("reason");     // empty: as the system words it
        // An empty reason accepts whatever wording the system gives after the path line.
        QTest::newRow("read-only folder") << false << true << false << QString();
        QTest::newRow("full disk") << true << false << false << QString();
        // Without room for the new file, the old one is not even opened for writing.
        QTest::newRow("full disk, folder without create right")
            << true << false << true
            << QStringLiteral("There is not enough free space on the disk");
    }
    void failedSaveKeepsTheOldFile() {
        QFETCH(bool, fillTheDisk);
        QFETCH(bool, remountReadOnly);
        QFETCH(bool, lockTheFolder);
        QFETCH(QString, reason);
        const QByteArray old = examplePreset();
        const QString mountPoint = tmp->filePath(QStringLiteral("mnt"));
        QVERIFY(QDir(tmp->path()).mkdir(QStringLiteral("mnt")));
        // A 64k tmpfs can be filled in a moment; without root or a mount, the row is skipped.
        if (!mountTmpfs(mountPoint, QStringLiteral("size=64k")))
            QSKIP("cannot mount a tmpfs here");
        const QString path = QDir(mountPoint).filePath(QStringLiteral("show.vsk"));
        writeAll(path, old);
        if (fillTheDisk) {
            // Unbuffered, so each 512-byte block reaches the file system and the loop stops at the
            // first write that falls short, leaving the disk full.
            QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(512, 'f')) == 512) {
            }
        }
        if (remountReadOnly) {
            QVERIFY(QProcess::execute(
                        QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("remount,ro"), mountPoint}) == 0);
        }
        if (lockTheFolder) {
            // The old file stays writable by anyone while the folder is locked, so a save may only
            // write in place.
            QFile::setPermissions(path, allWrite);
            lockFolder(mountPoint);
        }
        window->page().controls().name(0)->setText(QStringLiteral("a different name"));
        window->page().setCrosspointValue(9, 1);
        prompts.messages.clear(); // "Please Connect": the panel is offline
        prompts.answers << path;
        {
            // Ordinary rights last only while savePreset runs; the reads and umount after it keep
            // the test's own rights.
            std::optional<OrdinaryUser> user;
            if (lockTheFolder)
                user.emplace();
            QCoro::waitFor(window->savePreset());
        }
        // Read before umount, since the tmpfs contents go with the mount.
        const QByteArray after = readAll(path);
        // Unmounted before the comparisons, so a failing one, which returns at once, leaves
        // nothing mounted.
        QProcess::execute(QStringLiteral("umount"), {mountPoint});
        QCOMPARE(after, old);
        QVERIFY2(prompts.messages.size() == 1, qPrintable(prompts.messages.join(" | ")));
        QVERIFY(prompts.messages[0].startsWith(QStringLiteral("Cannot save ") + path + "\r\n" +
                                               reason));
        QVERIFY2(prompts.messages[0].endsWith(
                     QStringLiteral(".\r\nThe preset was not saved; the old file is intact.")),
                 qPrintable(prompts.messages[0]));
    }

    // Where the write in place fails after all (a quota the free space does not
    // show; here a limit on file size), the old bytes go back. Whether the old
    // file is intact is told by what is on the disk, even when the write-back
    // itself fails part way.
    void failedWriteInPlacePutsTheOldFileBack_data() {
        QTest::addColumn<int>("sizeLimit"); // bytes past the old file's size
        QTest::newRow("the old file fits") << 100;
        // Worked numbers: the old file is 3053 bytes and the new one, with 2000 "x" in place of
        // "Dante 1", is 5046. The limit is 3153 in the first row and 2053 in this one, below the
        // old size, so the write-back is cut short as well.
        QTest::newRow("the write-back fails too") << -1000;
    }
    void failedWriteInPlacePutsTheOldFileBack() {
        QFETCH(int, sizeLimit);
        const QByteArray old = examplePreset();
        const QString folder = tmp->filePath(QStringLiteral("show"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("act1.vsk"));
        writeAll(path, old);
        QFile::setPermissions(path, allWrite);
        lockFolder(folder);
        window->page().controls().name(0)->setText(
            QString(2000, QLatin1Char('x'))); // longer than the old file
        prompts.messages.clear();
        prompts.answers << path;
        {
            const OrdinaryUser user;
            const test::FileSizeLimit limit(old.size() + sizeLimit);
            QCoro::waitFor(window->savePreset());
        }
        // Write rights go back to the folder so the temporary folder can be removed.
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
        QCOMPARE(readAll(path), old);
        // Only act1.vsk is left: nothing was created beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("act1.vsk")});
        QVERIFY2(prompts.messages.size() == 1, qPrintable(prompts.messages.join(" | ")));
        const QString message = prompts.messages[0];
        QVERIFY2(message.startsWith(QStringLiteral("Cannot save ") + path + "\r\nFile too large"),
                 qPrintable(message));
        QVERIFY2(message.endsWith(
                     QStringLiteral(".\r\nThe preset was not saved; the old file is intact.")),
                 qPrintable(message));
    }

    // Permission to change a file but not to create one beside it: a shared
    // show folder. The save writes in place there; where even the file is
    // locked it says so and leaves the file alone.
    void lockedFolders_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("saved");
        QTest::newRow("writable file in a locked folder") << true << true << true;
        QTest::newRow("locked file in a locked folder") << true << false << false;
        QTest::newRow("new file in a locked folder") << false << false << false;
    }
    void lockedFolders() {
        QFETCH(bool, fileExists);
        QFETCH(bool, fileWritable);
        QFETCH(bool, saved);
        const QString folder = tmp->filePath(QStringLiteral("show"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("act1.vsk"));
        if (fileExists) {
            writeAll(path, "old");
            // A locked file is readable by all and writable by none.
            QFile::setPermissions(path, fileWritable ? allWrite : allRead);
        }
        lockFolder(folder);
        prompts.answers << path;
        {
            const OrdinaryUser user;
            QCoro::waitFor(window->savePreset());
        }
        QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
        QCOMPARE(prompts.messages.size(), saved ? 0 : 1);
        if (saved)
            QCOMPARE(readAll(path), encodePreset(settingOnPanel(window->page())));
        else
            QCOMPARE(readAll(path), fileExists ? QByteArray("old") : QByteArray("<missing>"));
        // A new file in a locked folder is never created.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), fileExists ? 1 : 0);
    }

private:
    static constexpr QFileDevice::Permissions allRead =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    static constexpr QFileDevice::Permissions allWrite =
        allRead | QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

    // A folder an ordinary user may read and enter but not create files in.
    void lockFolder(const QString& folder) {
        // Read and enter for everyone, write for no one, so files already there can be changed but
        // no new ones made.
        QFile::setPermissions(folder, allRead | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                          QFileDevice::ExeOther);
        // The temporary root gains group and other execute, so an ordinary user can pass through
        // it to the locked folder.
        QFile::setPermissions(tmp->path(), QFile::permissions(tmp->path()) | QFileDevice::ExeGroup |
                                               QFileDevice::ExeOther);
    }

    // The small file systems are mounted in a mount namespace of this
    // process's own, so none is ever seen, or left behind, outside it.
    static bool mountTmpfs(const QString& where, const QString& options) {
        if (geteuid() != 0)
            return false;
        // Static, so the namespace is made once per process; if either step fails, every later
        // call returns false. Private propagation keeps mounts under "/" from spreading back to
        // the parent namespace.
        static const bool privateMounts =
            unshare(CLONE_NEWNS) == 0 &&
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!privateMounts)
            return false;
        // The mount command runs as a child, which inherits this process's mount namespace.
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                  QStringLiteral("-o"), options, QStringLiteral("tmpfs"), where}) ==
               0;
    }

    // Answers the window's dialogs and records its requests and messages; declared before window,
    // so it is destroyed after the window that refers to it.
    test::ScriptedPrompts prompts;
    // Optional, so init can replace it with a fresh folder for each test.
    std::optional<QTemporaryDir> tmp;
    std::unique_ptr<VESKAR24form> window;
};

// A full QApplication, since the window has widgets.
QTEST_MAIN(TestSavePreset)
#include "tst_save_preset.moc"
