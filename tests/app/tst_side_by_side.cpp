#include "app/real_prompts.h"
#include "presets/preset_file.h"
#include "sim/device_simulator.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"
#include "support/timing_allowance.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace veskar;

namespace {

// How late device A answers each command: the gap the operator may hear
// between two of its commands is this plus what the panel itself takes.
constexpr int AnswerMs = 20;
constexpr int AllowedMs = AnswerMs + test::PanelAllowanceMs;

// What device A is brought to: a recall of many routes and gains, each
// answered before the next, so it waits on A all along.
PresetSetting presetForA() {
    PresetSetting preset;
    preset.host = QStringLiteral("127.0.0.1");
    for (int k = 0; k < 40; ++k)
        preset.crosspoints[static_cast<std::size_t>(k * 13)] = 1;
    for (int g = 0; g < 20; ++g)
        preset.gains[static_cast<std::size_t>(g)] = 20;
    return preset;
}

// The panel with real boxes and dialogs (opened with open(), never waited
// in), device A on 127.0.0.1 and device B on 127.0.0.2, both connected.
struct TwoDevices {
    RealPrompts prompts;
    std::unique_ptr<sim::DeviceSimulator> a;
    std::unique_ptr<sim::DeviceSimulator> b;
    std::unique_ptr<VESKAR24form> window;
    QElapsedTimer clock;
    // When A received each command, in ms.
    QList<qint64> aLines;

    bool start() {
        sim::Faults late;
        late.acknowledgeDelayMs = AnswerMs;
        a = sim::DeviceSimulator::onLoopback(late, QHostAddress(QStringLiteral("127.0.0.1")));
        if (!a)
            return false;
        b = sim::DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                             a->port());
        if (!b)
            return false;
        window = std::make_unique<VESKAR24form>(prompts);
        prompts.setParentWindow(window.get());
        window->controller(0).link().setTimings(test::ShortTimings);
        if (!window
                 ->addDevice({QStringLiteral("127.0.0.2"), QStringLiteral("Stage")},
                             QStringLiteral("FOH"))
                 .isEmpty())
            return false;
        window->controller(1).link().setTimings(test::ShortTimings);
        window->show();
        // Never the default address: each page at its own simulator.
        window->page(0).txtHost->setText(QStringLiteral("127.0.0.1"));
        window->page(1).txtHost->setText(QStringLiteral("127.0.0.2"));
        for (int n = 0; n < 2; ++n) {
            window->page(n).txtPort->setText(QString::number(a->port()));
            window->page(n).cmdConnect->click();
        }
        clock.start();
        QObject::connect(a.get(), &sim::DeviceSimulator::lineReceived, window.get(),
                         [this] { aLines << clock.elapsed(); });
        return QTest::qWaitFor(
            [this] { return window->controller(0).reported() && window->controller(1).reported(); },
            5000);
    }

    // The longest silence between two of A's commands from `from` on.
    qint64 longestGap(qsizetype from) const {
        qint64 longest = 0;
        for (qsizetype i = from + 1; i < aLines.size(); ++i)
            longest = std::max(longest, aLines[i] - aLines[i - 1]);
        return longest;
    }
};

QCoro::Task<> connected() {
    co_return; // already connected
}

// Brings device A to its preset as a command line start does: only what
// differs, one command after the other, with no dialog first.
QCoro::Task<> recallOnA(VESKAR24form& window, QString path) {
    // Named, not made inside the co_await: gcc 12 destroys such a temporary twice.
    const PresetStart start{QStringLiteral("127.0.0.1"), false, path, false};
    co_await window.controller(0).startFrom(start, connected);
}

} // namespace

// Whatever happens on device B or in the panel while a procedure waits on
// device A, A's procedure goes on at its own device's pace, and B's goes on
// too: nothing waits inside anything else.
class TestSideBySide : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() { test::TemporarySettings::clear(); }

    void aGoesOnWhateverHappensBeside_data() {
        QTest::addColumn<QString>("beside");
        QTest::newRow("B's recall") << "recall";
        QTest::newRow("B's Connect") << "connect";
        QTest::newRow("a file dialog on B's page") << "dialog";
        QTest::newRow("the loss box of the device shown") << "loss";
        QTest::newRow("the About box") << "about";
    }
    void aGoesOnWhateverHappensBeside() {
        QFETCH(QString, beside);
        TwoDevices p;
        QVERIFY(p.start());
        VESKAR24form& w = *p.window;
        QTemporaryDir dir;
        const QString pathA = test::writePreset(dir, QStringLiteral("a.vsk"), presetForA());
        PresetSetting forB;
        forB.host = QStringLiteral("127.0.0.2");
        forB.crosspoints[7] = 1;
        forB.gains[30] = 4;
        const QString pathB = test::writePreset(dir, QStringLiteral("b.vsk"), forB);

        const qsizetype from = p.aLines.size();
        QCoro::Task<> onA = recallOnA(w, pathA);
        QVERIFY(!onA.isReady()); // it waits on A, and the call has returned
        // A third of the way in, something happens beside it.
        QTRY_VERIFY(p.aLines.size() - from >= 20);
        bool bGotOn = false;
        std::optional<QCoro::Task<>> onB;
        QPointer<QDialog> dialog;
        if (beside == QStringLiteral("recall")) {
            w.showDevice(1);
            onB.emplace(
                w.controller(1).startFrom({QStringLiteral("127.0.0.2"), false, pathB, false},
                                          []() -> QCoro::Task<> { co_return; }));
        } else if (beside == QStringLiteral("connect")) {
            w.page(1).cmdConnect->click();
        } else if (beside == QStringLiteral("dialog")) {
            w.showDevice(1);
            // Compare with Preset… on B's page: its file dialog stays open.
            onB.emplace(w.compareWithPreset());
            dialog = w.findChild<QDialog*>();
            QVERIFY(dialog && dialog->isVisible());
        } else if (beside == QStringLiteral("loss")) {
            w.showDevice(1);
            p.b->dropConnections();
            QTRY_VERIFY(w.findChild<QMessageBox*>());
        } else {
            w.showAbout();
            QTRY_VERIFY(w.findChild<QMessageBox*>());
        }
        QTRY_VERIFY_WITH_TIMEOUT(onA.isReady(), 10000);
        QVERIFY2(p.longestGap(from) < AllowedMs,
                 qPrintable(QStringLiteral("%1 ms").arg(p.longestGap(from))));
        QVERIFY(p.a->state().crosspoints[13 * 39]);

        // B gets on too.
        if (beside == QStringLiteral("recall")) {
            QTRY_VERIFY(onB->isReady());
            bGotOn = p.b->state().crosspoints[7] && p.b->state().gains[30] == 4;
        } else if (beside == QStringLiteral("connect")) {
            QTRY_VERIFY(w.controller(1).reported());
            bGotOn = p.b->received().count(QStringLiteral("ackon")) == 2;
        } else if (beside == QStringLiteral("dialog")) {
            QVERIFY(dialog && dialog->isVisible()); // still open: nothing waited for it
            dialog->reject();
            QTRY_VERIFY(onB->isReady());
            bGotOn = true;
        } else if (beside == QStringLiteral("loss")) {
            bGotOn = !w.controller(1).link().isConnected() && w.controller(0).link().isConnected();
        } else {
            bGotOn = w.findChild<QMessageBox*>() != nullptr;
        }
        QVERIFY(bGotOn);
    }

    // A remote Go across both devices starts each device's recall at once:
    // while A's first answer is owed, B's recall has already gone out.
    void aGoAcrossDevicesHoldsNoDevice() {
        TwoDevices p;
        QVERIFY(p.start());
        VESKAR24form& w = *p.window;
        sim::Faults slow;
        slow.acknowledgeDelayMs = 400;
        p.a->setFaults(slow);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Verse"));
        QVERIFY(QDir().mkpath(folder));
        PresetSetting forA = presetForA();
        PresetSetting forB;
        forB.host = QStringLiteral("127.0.0.2");
        forB.crosspoints[9] = 1;
        test::writePreset(dir, QStringLiteral("Verse/FOH.vsk"), forA);
        test::writePreset(dir, QStringLiteral("Verse/Stage.vsk"), forB);
        w.openScenesForRun(dir.path());
        const qsizetype aBefore = p.aLines.size();
        auto go =
            w.sceneRecall(QStringLiteral("Verse"), Actor::remote(QStringLiteral("127.0.0.1:9")));
        QTRY_VERIFY(p.b->state().crosspoints[9]);
        // A is still on its first few answers.
        QVERIFY(p.aLines.size() - aBefore < 5);
        QVERIFY(!go.isReady());
    }
};

QTEST_MAIN(TestSideBySide)
#include "tst_side_by_side.moc"
