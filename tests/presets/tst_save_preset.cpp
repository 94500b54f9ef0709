#include "app/main_window.h"
#include "presets/save_preset.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace veskar;

namespace {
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
    QByteArrayList lines{"192.168.1.100"};
    for (int side = 0; side < 2; ++side) {
        for (int n = 1; n <= 16; ++n)
            lines << "Dante " + QByteArray::number(n);
        for (int n = 1; n <= 8; ++n)
            lines << "Analogue " + QByteArray::number(n);
    }
    lines << " 1";
    for (int k = 1; k < 576; ++k)
        lines << " 0";
    for (int g = 0; g < 48; ++g)
        lines << " 12";
    return lines.join("\r\n") + "\r\n";
}
} // namespace

class TestSavePreset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        window = std::make_unique<VESKAR24form>(prompts);
        tmp.emplace();
        QVERIFY(tmp->isValid());
    }
    void cleanup() { window.reset(); }

    void dialogSettings() {
        window->savePreset();
        QCOMPARE(prompts.requests.size(), 1);
        const FileDialogRequest& r = prompts.requests.first();
        QCOMPARE(r.filterDescription, QStringLiteral("Data files (*.vsk)"));
        QCOMPARE(r.filterPattern, QStringLiteral("*.vsk"));
        QCOMPARE(r.defaultSuffix, QStringLiteral("vsk"));
        QVERIFY(r.confirmOverwrite);
        QVERIFY(!r.mustExist);
        QCOMPARE(saveDialogRequest(tmp->path()).initialFolder, tmp->path());
        QVERIFY(QDir(tmp->path()).mkdir(QStringLiteral("Data")));
        QCOMPARE(saveDialogRequest(tmp->path()).initialFolder,
                 tmp->filePath(QStringLiteral("Data")));
    }

    void savesTheExampleByteForByte() {
        window->variables().SendEnabled = false;
        window->setCrosspointValue(0, 1);
        const QString path = tmp->filePath(QStringLiteral("example.vsk"));
        prompts.answers << path;
        window->savePreset();
        QCOMPARE(readAll(path), examplePreset());
    }

    void writesWhatTheWindowShows() {
        window->txtHost->setText(QStringLiteral(""));
        window->Text3[0]->setText(QStringLiteral(" a, \"b\" "));
        window->Text3[1]->setText(QString());
        window->Text3[47]->setText(QStringLiteral("Bühne €"));
        window->setGainEntry(5, 0);
        window->setGainEntry(6, -1);
        const QString path = tmp->filePath(QStringLiteral("names.vsk"));
        prompts.answers << path;
        window->savePreset();
        const QList<QByteArray> lines = readAll(path).split('\n');
        QCOMPARE(lines[0], QByteArray("\r"));
        QCOMPARE(lines[1], QByteArray(" a, \"b\" \r"));
        QCOMPARE(lines[2], QByteArray("\r"));
        QCOMPARE(lines[48], QByteArray("B\xFChne \x80\r"));
        QCOMPARE(lines[625 + 5], QByteArray(" 0\r"));
        QCOMPARE(lines[625 + 6], QByteArray("-1\r"));
    }

    void cancelWritesNothing() {
        window->savePreset();
        QVERIFY(QDir(tmp->path()).isEmpty());
    }

    void saveWhileTheSlotIsHeldWritesNothing() {
        const QString path = tmp->filePath(QStringLiteral("held.vsk"));
        writeAll(path, "old");
        SlotLease load(window->presetSlot());
        prompts.answers << path;
        window->savePreset();
        QCOMPARE(readAll(path), QByteArray("old"));
    }

    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("full disk") << "full";
    }
    void failedSaveKeepsTheOldFile() {
        QFETCH(QString, how);
        const QByteArray old = examplePreset();
        QString path;
        if (how == QLatin1String("folder")) {
            path = tmp->filePath(QStringLiteral("folder.vsk"));
            QVERIFY(QDir(tmp->path()).mkdir(QStringLiteral("folder.vsk")));
            prompts.answers << path;
            window->savePreset();
            QVERIFY(QFileInfo(path).isDir());
            return;
        }
        const QString mountPoint = tmp->filePath(QStringLiteral("mnt"));
        QVERIFY(QDir(tmp->path()).mkdir(QStringLiteral("mnt")));
        // A small file system of our own: writable and nearly full, or read-only.
        if (!mountTmpfs(mountPoint, QStringLiteral("size=64k")))
            QSKIP("cannot mount a tmpfs here");
        path = QDir(mountPoint).filePath(QStringLiteral("show.vsk"));
        writeAll(path, old);
        if (how == QLatin1String("full")) {
            QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(512, 'f')) == 512) {
            }
        } else {
            QVERIFY(QProcess::execute(
                        QStringLiteral("mount"),
                        {QStringLiteral("-o"), QStringLiteral("remount,ro"), mountPoint}) == 0);
        }
        window->Text3[0]->setText(QStringLiteral("a different name"));
        window->setCrosspointValue(9, 1);
        prompts.answers << path;
        window->savePreset();
        const QByteArray after = readAll(path);
        QProcess::execute(QStringLiteral("umount"), {mountPoint});
        QCOMPARE(after, old);
    }

private:
    static bool mountTmpfs(const QString& where, const QString& options) {
        if (geteuid() != 0)
            return false;
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                  QStringLiteral("-o"), options, QStringLiteral("tmpfs"), where}) ==
               0;
    }

    test::ScriptedPrompts prompts;
    std::optional<QTemporaryDir> tmp;
    std::unique_ptr<VESKAR24form> window;
};

QTEST_MAIN(TestSavePreset)
#include "tst_save_preset.moc"
