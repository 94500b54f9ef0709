#include "app/event_log_window.h"
#include "app/real_prompts.h"
#include "presets/preset_file.h"
#include "presets/protection_store.h"
#include "presets/save_preset.h"
#include "support/file_size_limit.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"

#include <QAction>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

namespace {

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each pattern matches a later line than the one before it.
QString missingInOrder(const QStringList& lines, const QStringList& patterns) {
    qsizetype at = 0;
    for (const QString& pattern : patterns) {
        const QRegularExpression stamped(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )") + pattern);
        while (at < lines.size() && !stamped.match(lines[at]).hasMatch())
            ++at;
        if (at == lines.size())
            return pattern;
        ++at;
    }
    return {};
}

// The procedure a task runs has ended, within a deadline far longer than
// it needs: a procedure that never ends fails here instead of hanging.
bool ends(QCoro::Task<> task) {
    return QTest::qWaitFor([&task] { return task.isReady(); }, 5000);
}

} // namespace

// One show's worth of events, each a line with who made it, in the window,
// in the file, and in a file the operator saves.
class TestEventLogLines : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        QSettings().clear();
        QDir(ProtectionStore::defaultFolder()).removeRecursively();
    }

    void aScenarioLeavesALinePerEvent() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        test::cell(f.window->page(), 443)->click();
        QTRY_VERIFY(!f.window->controller().link().pending().anyPending());
        f.window->toggleProtection(2);
        PresetSetting preset = settingOnPanel(f.window->page());
        preset.crosspoints[crosspointIndex(5, 9)] = 1;
        f.prompts.answers << test::writePreset(m_dir, QStringLiteral("show.vsk"), preset);
        QVERIFY(ends(f.window->recallChangesOnly()));
        QCOMPARE(f.window->UndoAction->text(), QStringLiteral("&Undo Recall Changes Only"));
        f.window->UndoAction->trigger();
        QTRY_COMPARE(f.window->controller().running(), 0);

        const QStringList expected{
            QStringLiteral("window: Input D12 to Output A3 on$"),
            QStringLiteral("window: Output D2 is protected\\.$"),
            QStringLiteral("window: Recall Changes Only$"),
            QStringLiteral(
                "window: Undo Recall Changes Only: 1 sent, 0 skipped as protected, 0 left$"),
        };
        const QStringList shown = f.window->eventLog().lines();
        QVERIFY2(missingInOrder(shown, expected).isEmpty(),
                 qPrintable(missingInOrder(shown, expected) + "\n" + shown.join('\n')));
        // The file also holds earlier runs' lines, before these.
        const QStringList inFile = fileLines(f.window->eventLog().filePath());
        QCOMPARE(inFile.mid(inFile.size() - shown.size()), shown);
        // In the order of their stamps, a command's line (written once it
        // is answered) among the others.
        QVERIFY(!shown.filter(QStringLiteral("panel: sent D 12>A 3On, answered in ")).isEmpty());
        for (qsizetype n = 1; n < shown.size(); ++n)
            QVERIFY2(shown[n - 1].left(23) <= shown[n].left(23),
                     qPrintable(shown[n - 1] + "\n" + shown[n]));
        QVERIFY(f.window->eventLog().filePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));

        // The window shows the lines so far and those that come after it opened.
        for (int line = 0; line < 100; ++line)
            f.window->eventLog().write(QStringLiteral("an earlier line"));
        f.window->EventLogAction->trigger();
        EventLogWindow* window = f.window->eventLogWindow();
        QVERIFY(window && window->isVisible());
        // Opened at its newest line, and it follows the lines that come.
        auto* lines = window->findChild<QPlainTextEdit*>(QStringLiteral("EventLogLines"));
        QTRY_VERIFY(lines->verticalScrollBar()->maximum() > 0);
        QCOMPARE(lines->verticalScrollBar()->value(), lines->verticalScrollBar()->maximum());
        f.window->toggleProtection(2);
        QCOMPARE(lines->verticalScrollBar()->value(), lines->verticalScrollBar()->maximum());
        QVERIFY(
            window->text().endsWith(QStringLiteral("window: Output D2 is no longer protected.")));
        const QString saved = m_dir.filePath(QStringLiteral("saved.log"));
        f.prompts.answers << saved;
        QVERIFY(QCoro::waitFor(window->saveAs()));
        QCOMPARE(fileLines(saved), f.window->eventLog().lines());
    }

    // A disk that fills up part way leaves the old file and says so.
    void aShortSaveKeepsTheOldFile() {
        EventLog log;
        for (int line = 0; line < 50; ++line)
            log.write(QStringLiteral("a line of the show"));
        test::ScriptedPrompts prompts;
        EventLogWindow window(log, prompts);
        const QString saved = m_dir.filePath(QStringLiteral("kept.log"));
        QFile old(saved);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old log\n") > 0);
        old.close();
        prompts.answers << saved;
        {
            const test::FileSizeLimit limit(64);
            QVERIFY(!QCoro::waitFor(window.saveAs()));
        }
        QCOMPARE(fileLines(saved), QStringList{QStringLiteral("the old log")});
        QCOMPARE(prompts.messages,
                 QStringList{QStringLiteral("The log could not be saved to ") + saved});
    }

    // The log's window closed while its file dialog is open: the file chosen
    // afterwards is not written, and the save ends.
    void closedUnderItsSaveDialog() {
        EventLog log;
        log.write(QStringLiteral("a line of the show"));
        QWidget panel;
        RealPrompts prompts;
        prompts.setParentWindow(&panel);
        QPointer<EventLogWindow> window = new EventLogWindow(log, prompts, &panel);
        auto save = window->saveAs();
        QVERIFY(!save.isReady());
        QPointer<QFileDialog> dialog =
            qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        delete window.data();
        const QString saved = m_dir.filePath(QStringLiteral("late.log"));
        dialog->selectFile(saved);
        static_cast<QDialog*>(dialog.data())->accept();
        QVERIFY(save.isReady());
        QVERIFY(!QCoro::waitFor(save));
        QVERIFY(!QFile::exists(saved));
    }

    // A preset named on the command line is the command line's step.
    void theCommandLineIsNamed() {
        PanelFixture f;
        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.1");
        preset.gains.fill(NeutralGainEntry);
        preset.crosspoints[1] = 1;
        CommandLine line;
        line.presetPath = test::writePreset(m_dir, QStringLiteral("start.vsk"), preset);
        QVERIFY(ends(f.window->startFrom(line)));
        QVERIFY(f.window->UndoAction->isEnabled());
        QVERIFY(missingInOrder(f.window->eventLog().lines(),
                               {QStringLiteral("command line: Recall Changes Only$")})
                    .isEmpty());
    }
};

QTEST_MAIN(TestEventLogLines)
#include "tst_event_log_lines.moc"
