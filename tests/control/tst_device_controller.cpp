#include "control/device_controller.h"
#include "presets/preset_file.h"
#include "remote/remote_command.h"
#include "settings/panel_settings.h"
#include "support/scripted_panel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veskar;
using P = DeviceController::Procedure;

Q_DECLARE_METATYPE(DeviceController::Procedure)

namespace {

// What the operator reads, which box (if any) shows it, and what a remote
// controller is answered: one row per kind.
struct Told {
    QString words;
    QString box;
    std::string osc;
};

// A step's procedure that looks at the answer to "busy?" as it starts, then
// sends a preset.
QCoro::Task<std::optional<QString>> sendInside(DeviceController& control, const QSignalSpy& busy,
                                               bool& busyInside, qsizetype& toldAtStart) {
    busyInside = control.busy();
    toldAtStart = busy.size();
    const SlotLease sending(control.presetSlot());
    co_return std::nullopt;
}

} // namespace

class TestDeviceController : public QObject {
    Q_OBJECT

    QTemporaryDir logFolder;
    test::ScriptedChannel channel;
    test::ScriptedPanel panel{channel};
    std::unique_ptr<EventLog> log;
    PanelSettings settings;
    std::unique_ptr<DeviceController> control;

private Q_SLOTS:
    void init() {
        control.reset();
        log = std::make_unique<EventLog>(logFolder.path());
        control = std::make_unique<DeviceController>(panel, *log, settings);
        panel.notes.clear();
    }

    void everyRefusalKnowsItsWords() {
        const std::vector<std::pair<Refusal, Told>> rows{
            {Refusal::busy(QStringLiteral("Go")),
             {QStringLiteral(
                  "A preset is being sent to the device. Go again when it has finished."),
              {},
              remote::reason::Busy}},
            {Refusal::notConnected(),
             {QStringLiteral("Please Connect"), QStringLiteral("Please Connect"),
              remote::reason::NotConnected}},
            {Refusal::nothingToUndo(),
             {QStringLiteral("Nothing to take back."), {}, remote::reason::NothingToUndo}},
            {Refusal::noSceneSelected(),
             {QStringLiteral("Choose a scene first."), {}, "no scene selected"}},
            {Refusal::unknownScene(QStringLiteral("Act 2")),
             {QStringLiteral("No scene \"Act 2\""), QStringLiteral("No such Name"),
              remote::reason::UnknownScene}},
            {Refusal::unreadableScene(QStringLiteral("Line 9: bad"), QStringLiteral("x.vsk: bad")),
             {QStringLiteral("x.vsk: bad"), {}, "scene not recalled"}},
            {Refusal::unreadableScene(QStringLiteral("Line 9: bad"), {}),
             {QStringLiteral("Line 9: bad"), {}, "scene not recalled"}},
            {Refusal::notFinished(QStringLiteral("Act 2")),
             {QStringLiteral("The recall of scene \"Act 2\" did not finish"),
              {},
              "scene not recalled"}},
        };
        for (const auto& [refusal, told] : rows) {
            QCOMPARE(refusal.words(), told.words);
            QCOMPARE(refusal.box(), told.box);
            QCOMPARE(refusal.oscReason(), told.osc);
        }
    }

    // One rule for every start: a preset on its way refuses all; a procedure
    // or a connect under way refuses a step of its own, while a File item may
    // join a load that lets the device settle.
    void oneRuleForEveryStart_data() {
        QTest::addColumn<P>("procedure");
        QTest::addColumn<bool>("joinsAProcedure");
        QTest::newRow("load") << P::Load << true;
        QTest::newRow("recall") << P::Recall << true;
        QTest::newRow("save") << P::Save << true;
        QTest::newRow("compare") << P::Compare << true;
        QTest::newRow("undo") << P::Undo << false;
        QTest::newRow("redo") << P::Redo << false;
        QTest::newRow("restore") << P::Restore << false;
        QTest::newRow("go") << P::Go << false;
        QTest::newRow("remote") << P::Remote << false;
    }
    void oneRuleForEveryStart() {
        QFETCH(P, procedure);
        QFETCH(bool, joinsAProcedure);
        QVERIFY(!control->mayStart(procedure));
        {
            DeviceLink::ProcedureScope running(control->link());
            const Refused refused = control->mayStart(procedure);
            QCOMPARE(!refused, joinsAProcedure);
            if (refused)
                QCOMPARE(refused->kind(), Refusal::Kind::Busy);
        }
        const SlotLease sending(control->presetSlot());
        const Refused refused = control->mayStart(procedure);
        QVERIFY(refused);
        QCOMPARE(refused->kind(), Refusal::Kind::Busy);
        QVERIFY(!control->startsFileItem(procedure));
        QCOMPARE(panel.notes, QStringList{refused->words()});
    }

    // Whoever shows whether something may start hears each change of the
    // answer: a preset on its way, a procedure under way, a preset sent
    // inside one (which a File item could join before and after), its end.
    void busyIsToldAsTheAnswerChanges() {
        QSignalSpy busy(control.get(), &DeviceController::busyChanged);
        {
            const SlotLease sending(control->presetSlot());
            QVERIFY(control->busy());
            QCOMPARE(busy.size(), 1);
            QCOMPARE(busy.last(), QVariantList{true});
        }
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.last(), QVariantList{false});
        bool busyInside = false;
        qsizetype toldAtStart = 0;
        QVERIFY(control
                    ->runAsStep([&] { return sendInside(*control, busy, busyInside, toldAtStart); },
                                Actor::window())
                    .isReady());
        QVERIFY(busyInside);
        QCOMPARE(toldAtStart, 3);
        QCOMPARE(busy.size(), 6);
        QCOMPARE(busy.at(2), QVariantList{true});
        QCOMPARE(busy.at(3), QVariantList{true});
        QCOMPARE(busy.at(4), QVariantList{true});
        QCOMPARE(busy.last(), QVariantList{false});
        QVERIFY(!control->busy());
        // Nothing changed, nothing told.
        control->setFileItemsOpen(false);
        QCOMPARE(busy.size(), 6);
    }

    // A scene a controller asks for is refused with its kind, and nothing
    // shows on the panel; the operator's own Go says why in a note.
    void aSceneIsRefusedWithItsKind() {
        QTemporaryDir folder;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(QStringLiteral("good.vsk"), encodePreset(PresetSetting{})));
        QVERIFY(write(QStringLiteral("bad.vsk"), QByteArrayLiteral("not a preset")));
        control->scenes().setFolder(folder.path());
        // Each is refused before anything is sent: the task has ended.
        const auto kind = [](QCoro::Task<Refused> task) {
            const Refused refused = readyResult(std::move(task));
            return refused ? refused->kind() : std::optional<Refusal::Kind>();
        };
        const Actor remote = Actor::remote(QStringLiteral("127.0.0.1:9000"));
        using K = Refusal::Kind;
        QCOMPARE(kind(control->sceneGo(remote)), K::NoSceneSelected);
        QCOMPARE(kind(control->sceneRecall(QStringLiteral("nope"), remote)), K::UnknownScene);
        QCOMPARE(kind(control->sceneRecall(QStringLiteral("good"), remote)), K::NotConnected);
        Q_EMIT control->link().reported(true);
        QCOMPARE(kind(control->sceneRecall(QStringLiteral("bad"), remote)), K::UnreadableScene);
        // Passed over: the next Go plays the scene after it.
        QCOMPARE(control->scenes().list().selectedScene()->name, QStringLiteral("good"));
        {
            DeviceLink::ProcedureScope running(control->link());
            QCOMPARE(kind(control->sceneGo(remote)), K::Busy);
        }
        QVERIFY(panel.notes.isEmpty());
        control->scenes().select(-1);
        QCOMPARE(kind(control->sceneGo(Actor::window())), K::NoSceneSelected);
        QCOMPARE(panel.notes, QStringList{QStringLiteral("Choose a scene first.")});
    }

    // A confirmed change is a step whose caption the Edit menu shows; the
    // connection's end forgets it and the report with it.
    void aConfirmedChangeIsAStepUntilTheConnectionEnds() {
        QSignalSpy history(control.get(), &DeviceController::undoChanged);
        QSignalSpy reported(control.get(), &DeviceController::reportedChanged);
        Q_EMIT control->link().reported(true);
        QVERIFY(control->reported());
        QCOMPARE(reported.size(), 1);
        Q_EMIT control->link().operatorChanged(ControlId::crosspoint(0), 0, 1);
        QVERIFY(control->canUndo());
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.last().at(2).toString(), QStringLiteral("Input D1 to Output D1 on"));
        QCOMPARE(control->undoText(), QStringLiteral("&Undo Input D1 to Output D1 on"));

        Q_EMIT control->link().connectionReset();
        QVERIFY(!control->canUndo());
        QVERIFY(!control->reported());
        QCOMPARE(reported.last(), QVariantList{false});
        QCOMPARE(history.last().at(0).toBool(), false);
        QCOMPARE(control->undoText(), QStringLiteral("&Undo"));
    }
};

QTEST_MAIN(TestDeviceController)
#include "tst_device_controller.moc"
