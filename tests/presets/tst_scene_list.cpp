#include "presets/preset_file.h"
#include "presets/preset_reader.h"
#include "presets/recall_pipeline.h"
#include "presets/scene_list.h"
#include "presets/scene_save.h"
#include "support/scripted_panel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

using namespace veskar;

namespace {

PresetSetting setting(int routed) {
    PresetSetting s;
    s.host = QStringLiteral("127.0.0.1");
    for (int n = 0; n < NameCount; ++n)
        s.names[static_cast<std::size_t>(n)] = QStringLiteral("Ch %1").arg(n + 1);
    s.crosspoints[static_cast<std::size_t>(routed)] = 1;
    return s;
}

// The operator's answer to "replace the scene?", noted as asked.
QCoro::Task<bool> answerReplace(QStringList& asked, const bool& replace, QString name) {
    asked << name;
    co_return replace;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// A preset whose line `line` (1-based) reads `text`.
QByteArray withLine(int line, const QByteArray& text) {
    QByteArrayList lines = encodePreset(setting(0)).split('\n');
    lines[line - 1] = text + '\r';
    return lines.join('\n');
}

QStringList names(const SceneList& list) {
    QStringList out;
    for (const Scene& scene : list.scenes())
        out << scene.name;
    return out;
}

} // namespace

// The scene list over a real folder: what it lists, in which order, what
// Next, Previous and Go do to the selection, and which files it refuses.
class TestSceneList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void listsPresetFilesInNaturalOrder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("numbers by value") << QStringList{"10", "2", "1", "Scene 10", "Scene 9"}
                                          << QStringList{"1", "2", "10", "Scene 9", "Scene 10"};
        QTest::newRow("case ignored, then kept apart")
            << QStringList{"b", "B", "a", "C"} << QStringList{"a", "B", "b", "C"};
        QTest::newRow("leading zeros") << QStringList{"act 010", "act 9", "act 02"}
                                       << QStringList{"act 02", "act 9", "act 010"};
        QTest::newRow("a name that is only the suffix's stem")
            << QStringList{"x.y", "x"} << QStringList{"x", "x.y"};
    }
    void listsPresetFilesInNaturalOrder() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        for (const QString& name : files)
            writeFile(dir->filePath(name + ".vsk"), encodePreset(setting(0)));
        // Neither other files, hidden presets, nor folders named like one.
        writeFile(dir->filePath("notes.txt"), "x");
        writeFile(dir->filePath(".hidden.vsk"), encodePreset(setting(0)));
        QVERIFY(QDir(dir->path()).mkdir("folder.vsk"));
        SceneList list;
        list.setFolder(dir->path());
        QCOMPARE(names(list), listed);
        QCOMPARE(list.selected(), -1);
    }

    void nextPreviousAndGoMoveTheSelection() {
        for (const char* name : {"1", "2", "3"})
            writeFile(dir->filePath(QString::fromLatin1(name) + ".vsk"), encodePreset(setting(0)));
        SceneList list;
        list.setFolder(dir->path());
        list.next(); // nothing selected: the first
        QCOMPARE(list.selectedScene()->name, QStringLiteral("1"));
        list.next();
        list.next();
        list.next(); // stops at the end
        QCOMPARE(list.selectedScene()->name, QStringLiteral("3"));
        list.previous();
        QCOMPARE(list.selectedScene()->name, QStringLiteral("2"));
        list.select(-1);
        list.previous(); // nothing selected: the last
        QCOMPARE(list.selectedScene()->name, QStringLiteral("3"));
        list.select(0);
        list.previous();
        QCOMPARE(list.selected(), 0);

        list.recalled(QStringLiteral("2"));
        QCOMPARE(list.lastRecalled(), QStringLiteral("2"));
        QVERIFY(list.isLastRecalled(1) && !list.isLastRecalled(0) && !list.isLastRecalled(2));
        QCOMPARE(list.selectedScene()->name, QStringLiteral("3"));
        list.recalled(QStringLiteral("3")); // the last stays selected
        QCOMPARE(list.selectedScene()->name, QStringLiteral("3"));
        QVERIFY(list.isLastRecalled(2) && !list.isLastRecalled(1));
    }

    void aBadFileIsListedWithItsReason_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = encodePreset(setting(0));
        const PresetRead gainRead = readPreset(withLine(PresetLineCount, "99"));
        QVERIFY(!gainRead);
        QTest::newRow("a gain out of range")
            << withLine(PresetLineCount, "99")
            << QStringLiteral("Line %1: %2.").arg(PresetLineCount).arg(gainRead.problem.what);
        const PresetRead shortRead = readPreset(good.left(good.size() / 2));
        QVERIFY(!shortRead);
        QTest::newRow("cut short") << good.left(good.size() / 2)
                                   << QStringLiteral("Line %1: %2.")
                                          .arg(shortRead.problem.line)
                                          .arg(shortRead.problem.what);
    }
    void aBadFileIsListedWithItsReason() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        writeFile(dir->filePath("bad.vsk"), bytes);
        writeFile(dir->filePath("good.vsk"), encodePreset(setting(0)));
        SceneList list;
        list.setFolder(dir->path());
        QCOMPARE(names(list), (QStringList{"bad", "good"}));
        QVERIFY(!list.scenes()[0].valid());
        QCOMPARE(*list.scenes()[0].problem, reason);
        QVERIFY(list.scenes()[1].valid());
        // The operator's message names the file as the recall's refusal does.
        const auto refusal = SceneList::refusalText(dir->filePath("bad.vsk"));
        QVERIFY(refusal && refusal->startsWith(QStringLiteral("Cannot load ")));
        QVERIFY(refusal->contains(reason.chopped(1)));
        QVERIFY(!SceneList::refusalText(dir->filePath("good.vsk")));

        // Mended in place, it is good after a rescan.
        writeFile(dir->filePath("bad.vsk"), encodePreset(setting(3)));
        QVERIFY(list.rescan());
        QVERIFY(list.scenes()[0].valid());
    }

    void aRescanFollowsTheFolder() {
        for (const char* name : {"a", "b", "c"})
            writeFile(dir->filePath(QString::fromLatin1(name) + ".vsk"), encodePreset(setting(0)));
        SceneList list;
        list.setFolder(dir->path());
        list.select(1);
        list.recalled(QStringLiteral("a")); // marks a, selects b
        QVERIFY(!list.rescan());

        writeFile(dir->filePath("0 first.vsk"), encodePreset(setting(1)));
        QVERIFY(list.rescan());
        QCOMPARE(names(list), (QStringList{"0 first", "a", "b", "c"}));
        // The selection and the mark follow their scenes, not their rows.
        QCOMPARE(list.selectedScene()->name, QStringLiteral("b"));
        QVERIFY(list.isLastRecalled(1));

        QVERIFY(QFile::remove(dir->filePath("b.vsk")));
        QVERIFY(list.rescan());
        QCOMPARE(names(list), (QStringList{"0 first", "a", "c"}));
        QCOMPARE(list.selectedScene()->name, QStringLiteral("c")); // the one in its place

        QVERIFY(QFile::remove(dir->filePath("c.vsk")));
        list.rescan();
        QCOMPARE(list.selectedScene()->name, QStringLiteral("a"));
        for (const char* name : {"0 first.vsk", "a.vsk"})
            QVERIFY(QFile::remove(dir->filePath(QString::fromLatin1(name))));
        list.rescan();
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.selected(), -1);
        list.next();
        QCOMPARE(list.selected(), -1);

        // A folder that is not there lists nothing.
        list.setFolder(dir->filePath("gone"));
        QCOMPARE(list.size(), 0);
    }

    // With several devices a folder is a scene too, in the same order as
    // the files; a folder with no preset is listed with its reason. A panel
    // of one device lists files only, as it always has.
    void foldersAreScenesForSeveralDevices() {
        writeFile(dir->filePath("Act 2.vsk"), encodePreset(setting(0)));
        for (const char* folder : {"Act 10", "Act 1", "Empty", ".hidden"})
            QVERIFY(QDir(dir->path()).mkdir(QString::fromLatin1(folder)));
        writeFile(dir->filePath("Act 10/Stage.vsk"), encodePreset(setting(1)));
        writeFile(dir->filePath("Act 1/FOH.vsk"), encodePreset(setting(2)));
        writeFile(dir->filePath("Empty/notes.txt"), "not a preset");
        SceneList list;
        list.setFolder(dir->path());
        QCOMPARE(names(list), QStringList{"Act 2"});

        list.setListsFolders(true);
        QCOMPARE(names(list), (QStringList{"Act 1", "Act 2", "Act 10", "Empty"}));
        const auto& scenes = list.scenes();
        QVERIFY(scenes[0].folder && scenes[0].valid());
        QVERIFY(!scenes[1].folder && scenes[1].valid());
        QCOMPARE(scenes[0].path, dir->filePath("Act 1"));
        QCOMPARE(scenes[3].problem,
                 std::optional<QString>(QStringLiteral("No preset in the folder.")));

        // A preset put into the empty folder makes it a scene.
        writeFile(dir->filePath("Empty/Stage.vsk"), encodePreset(setting(3)));
        QVERIFY(list.rescan());
        QVERIFY(list.scenes()[3].valid());
        list.setListsFolders(false);
        QCOMPARE(names(list), QStringList{"Act 2"});
    }

    // A FIFO in the folder, or a link to one, would block whoever opens it
    // until something writes to it: the scan refuses it without opening it
    // for good, and lists it with the reason.
    void aFifoNeverBlocksTheScan() {
        const QByteArray fifo = QFile::encodeName(dir->filePath("pipe"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(dir->filePath("raw.vsk")).constData(), 0600), 0);
        QVERIFY(QFile::link(dir->filePath("pipe"), dir->filePath("Stuck.vsk")));
        writeFile(dir->filePath("good.vsk"), encodePreset(setting(0)));
        SceneList list;
        auto scan = std::async(std::launch::async, [&] {
            list.setFolder(dir->path());
            list.rescan();
        });
        if (scan.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go, so the test can end and say so.
            for (const QByteArray& path : {fifo, QFile::encodeName(dir->filePath("raw.vsk"))})
                ::close(::open(path.constData(), O_WRONLY | O_NONBLOCK));
            scan.wait();
            QFAIL("the scan blocked on a FIFO");
        }
        // A FIFO itself is a system file the folder's listing leaves out; a
        // link to one is listed.
        QVERIFY(names(list).contains(QStringLiteral("Stuck")));
        for (const Scene& scene : list.scenes()) {
            if (scene.name == QStringLiteral("good")) {
                QVERIFY(scene.valid());
                continue;
            }
            QCOMPARE(scene.problem.value_or(QString()),
                     QStringLiteral("Cannot read the file: Not a regular file but a FIFO."));
            QVERIFY(SceneList::refusalText(scene.path)->startsWith(QStringLiteral("Cannot load ")));
        }
    }

    void namesThatCannotBeFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "Act 2 Scene 1" << false;
        QTest::newRow("typed with the suffix") << "finale.vsk" << false;
        QTest::newRow("accents") << QStringLiteral("Entr\u00e9e") << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces only") << "   " << true;
        QTest::newRow("the suffix alone") << ".vsk" << true;
        QTest::newRow("a slash") << "a/b" << true;
        QTest::newRow("a backslash") << "a\\b" << true;
        QTest::newRow("up a folder") << ".." << true;
        QTest::newRow("hidden") << ".x" << true;
        QTest::newRow("a colon") << "a:b" << true;
        QTest::newRow("a line feed") << "a\nb" << true;
        QTest::newRow("too long") << QString(251, u'x') << true;
    }
    void namesThatCannotBeFiles() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(SceneList::nameProblem(name).has_value(), refused);
    }

    // Save Current as Scene: the preset writer, a refused name, and no file
    // replaced without asking.
    void saveWritesANewSceneAndAsksBeforeReplacing() {
        test::ScriptedChannel channel;
        test::ScriptedPanel panel(channel);
        channel.attach(panel);
        panel.crosspoints[5] = 1;
        panel.gains[3] = 7;
        PresetSlot slot;
        SceneList list;
        list.setFolder(dir->path());
        QStringList asked;
        bool replace = false;
        const auto confirm = [&](QString name) { return answerReplace(asked, replace, name); };

        QVERIFY(
            readyResult(SaveScene(panel, slot, list, QStringLiteral(" Verse 1.vsk "), confirm)));
        const QString path = dir->filePath("Verse 1.vsk");
        QString problem;
        const auto saved = readPresetFile(path, problem);
        QVERIFY2(saved, qPrintable(problem));
        QCOMPARE(saved->crosspoints[5], 1);
        QCOMPARE(saved->gains[3], 7);
        QVERIFY(asked.isEmpty());
        list.rescan();
        QCOMPARE(names(list), QStringList{"Verse 1"});

        panel.crosspoints[5] = 0;
        QVERIFY(!readyResult(SaveScene(panel, slot, list, QStringLiteral("Verse 1"), confirm)));
        QCOMPARE(asked, QStringList{"Verse 1"});
        QCOMPARE(readPresetFile(path, problem)->crosspoints[5], 1); // kept
        replace = true;
        QVERIFY(readyResult(SaveScene(panel, slot, list, QStringLiteral("Verse 1"), confirm)));
        QCOMPARE(readPresetFile(path, problem)->crosspoints[5], 0);

        QVERIFY(panel.scriptedPrompts.messages.isEmpty());
        QVERIFY(!readyResult(SaveScene(panel, slot, list, QStringLiteral("../escape"), confirm)));
        QCOMPARE(panel.scriptedPrompts.messages.size(), 1);
        QVERIFY(panel.scriptedPrompts.messages[0].startsWith(QStringLiteral("Cannot save")));
        QVERIFY(!QFile::exists(QDir(dir->path()).absoluteFilePath("../escape.vsk")));
        list.rescan();
        QCOMPARE(names(list), QStringList{"Verse 1"});
    }

    // A scene whose file ends in upper case is the same scene: saving under
    // its name asks, then writes that file, and never adds a second "Intro".
    void saveReplacesASceneWhateverTheCaseOfItsSuffix() {
        test::ScriptedChannel channel;
        test::ScriptedPanel panel(channel);
        channel.attach(panel);
        const QString path = dir->filePath("Intro.VSK");
        writeFile(path, encodePreset(setting(5)));
        SceneList list;
        list.setFolder(dir->path());
        PresetSlot slot;
        QStringList asked;
        bool replace = false;
        const auto confirm = [&](QString name) { return answerReplace(asked, replace, name); };

        QVERIFY(!readyResult(SaveScene(panel, slot, list, QStringLiteral("Intro"), confirm)));
        QCOMPARE(asked, QStringList{"Intro"});
        replace = true;
        QVERIFY(readyResult(SaveScene(panel, slot, list, QStringLiteral("Intro"), confirm)));
        QString problem;
        QCOMPARE(readPresetFile(path, problem)->crosspoints[5], 0);
        list.rescan();
        QCOMPARE(names(list), QStringList{"Intro"});
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
};

QTEST_GUILESS_MAIN(TestSceneList)
#include "tst_scene_list.moc"
