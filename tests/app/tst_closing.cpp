// Closing the panel, or removing a device, in the middle of each kind of wait
// a procedure awaits: the procedure ends there, nothing more reaches the
// device, no box, no crash. The suite runs under the sanitizers too.
#include "app/close_on_signal.h"
#include "app/real_prompts.h"
#include "control/refusal.h"
#include "presets/last_known_store.h"
#include "support/panel_fixture.h"
#include "support/preset_files.h"
#include "support/temporary_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <map>
#include <memory>
#include <optional>

using namespace veskar;
using test::PanelFixture;

namespace {

// The boxes and the answers a test scripts; with no answer scripted, the real
// file dialog, open until it is answered or its window closes.
class DialogPrompts : public test::ScriptedPrompts {
public:
    QCoro::Task<std::optional<QString>> openFile(FileDialogRequest request) override {
        if (!answers.isEmpty())
            return ScriptedPrompts::openFile(std::move(request));
        return real.openFile(std::move(request));
    }
    RealPrompts real;
};

// Stage's: long enough to act inside the connect wait and the load's closing
// pause.
constexpr LinkTimings Timings = [] {
    LinkTimings timings = test::ShortTimings;
    timings.connectWaitMs = 400;
    timings.loadPauseMs = 800;
    return timings;
}();
// How late the device answers where a row waits for an answer: well within
// the answer's silence, so the wait would end by itself.
constexpr int LateMs = 200;

const QString Route = QStringLiteral("D 7>D 2On");
constexpr int RouteBox = 30;

QFileDialog* openFileDialog(QWidget& window) {
    for (QFileDialog* dialog : window.findChildren<QFileDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Two devices, FOH on 127.0.0.1 and Stage on 127.0.0.2, each with a simulator;
// Stage is shown, and the procedures of a row run on it.
struct TwoDevices {
    DialogPrompts prompts; // outlives the window
    sim::DeviceSimulator foh;
    std::unique_ptr<sim::DeviceSimulator> stage;
    quint16 stagePort = 0;
    std::unique_ptr<VESKAR24form> window;

    bool open() {
        if (!foh.listen(QHostAddress(QHostAddress::LocalHost), 0))
            return false;
        stage = sim::DeviceSimulator::onLoopback({}, QHostAddress(QStringLiteral("127.0.0.2")),
                                                 foh.port());
        if (!stage)
            return false;
        stagePort = stage->port();
        window = std::make_unique<VESKAR24form>(prompts);
        prompts.real.setParentWindow(window.get());
        VESKAR24form& w = *window;
        w.controller(0).link().setTimings(test::ShortTimings);
        w.page(0).txtHost->setText(QStringLiteral("127.0.0.1"));
        w.page(0).txtPort->setText(QString::number(foh.port()));
        if (!w.addDevice({QStringLiteral("127.0.0.2"), QStringLiteral("Stage")},
                         QStringLiteral("FOH"))
                 .isEmpty())
            return false;
        w.controller(1).link().setTimings(Timings);
        w.page(1).txtPort->setText(QString::number(stagePort));
        w.show();
        return connect(0) && w.shownIndex() == 1;
    }
    bool connect(int index) {
        window->page(index).cmdConnect->click();
        DeviceController& control = window->controller(index);
        return QTest::qWaitFor([&] { return control.reported() && control.running() == 0; }, 3000);
    }
    DeviceController& stageControl() { return window->controller(1); }
    DeviceLink& stageLink() { return stageControl().link(); }
};

} // namespace

class TestClosing : public QObject {
    Q_OBJECT
    test::TemporarySettings m_settings;
    QTemporaryDir m_presets;

private Q_SLOTS:
    void initTestCase() { m_settings.use(); }
    void init() { test::TemporarySettings::clear(); }

    // Each kind of wait, and either way out of it: closing the panel, or
    // removing the device, ends the procedure within the call; nothing more
    // reaches the device, and the other device goes on.
    void closeOrRemoveInTheMiddleOfAWait_data() {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("remove");
        for (const char* wait :
             {"connect wait", "handshake answer", "a load's answer", "a load's closing pause",
              "a recall's report wait", "an undo's answer", "a file dialog a load awaits",
              "a reconnect try"}) {
            QTest::addRow("%s, panel closed", wait) << QString::fromLatin1(wait) << false;
            QTest::addRow("%s, device removed", wait) << QString::fromLatin1(wait) << true;
        }
    }
    void closeOrRemoveInTheMiddleOfAWait() {
        QFETCH(QString, wait);
        QFETCH(bool, remove);
        TwoDevices d;
        QVERIFY(d.open());
        VESKAR24form& w = *d.window;
        sim::DeviceSimulator& stage = *d.stage;
        DeviceLink& link = d.stageLink();

        PresetSetting preset;
        preset.host = QStringLiteral("127.0.0.2");
        preset.crosspoints[5] = 1;
        preset.crosspoints[77] = 1;
        preset.gains.fill(NeutralGainEntry); // a short load
        const QString path = test::writePreset(m_presets, QStringLiteral("stage.vsk"), preset);
        const auto late = [&stage](void (*fault)(sim::Faults&)) {
            sim::Faults faults;
            fault(faults);
            stage.setFaults(faults);
        };

        // Started, and waiting where the row says.
        std::optional<QCoro::Task<>> task;
        std::function<bool()> waiting;
        if (wait == QLatin1String("connect wait") || wait == QLatin1String("handshake answer")) {
            const bool handshake = wait == QLatin1String("handshake answer");
            if (handshake)
                late([](sim::Faults& f) { f.acknowledgeDelayMs = LateMs; });
            w.page(1).cmdConnect->click();
            waiting = [&, handshake] {
                return handshake ? stage.received().contains(QStringLiteral("ackon"))
                                 : stage.openConnections() == 1;
            };
        } else {
            QVERIFY(d.connect(1));
            stage.clearReceived();
            if (wait == QLatin1String("a load's answer") ||
                wait == QLatin1String("a load's closing pause")) {
                const bool pause = wait == QLatin1String("a load's closing pause");
                if (!pause)
                    late([](sim::Faults& f) { f.acknowledgeDelayMs = LateMs; });
                d.prompts.answers = {path};
                task = w.loadPresetWithoutAddress();
                waiting = [&, pause] {
                    const QStringList sent = stage.received();
                    return sent.contains(QStringLiteral("All Off")) &&
                           (!pause || sent.last() == QLatin1String("status"));
                };
            } else if (wait == QLatin1String("a recall's report wait")) {
                late([](sim::Faults& f) { f.reportDelayMs = LateMs; });
                d.prompts.answers = {path};
                task = w.recallChangesOnly();
                waiting = [&] { return stage.received().contains(QStringLiteral("status")); };
            } else if (wait == QLatin1String("an undo's answer")) {
                test::cell(w.page(1), RouteBox)->click();
                QTRY_VERIFY(d.stageControl().canUndo());
                stage.clearReceived();
                late([](sim::Faults& f) { f.acknowledgeDelayMs = LateMs; });
                task = w.undo();
                waiting = [&] { return stage.received().contains(QStringLiteral("D 7>D 2Off")); };
            } else if (wait == QLatin1String("a file dialog a load awaits")) {
                task = w.loadPresetWithoutAddress();
                waiting = [&] { return openFileDialog(w) != nullptr; };
            } else {
                QVERIFY(wait == QLatin1String("a reconnect try"));
                d.stageControl().setReconnect(true);
                stage.stop();
                // In a try's connect wait, the device away.
                waiting = [&] { return link.trying(); };
            }
        }
        QVERIFY(QTest::qWaitFor(waiting, 3000));
        const std::map<QString, LinkState> stateIn{
            {QStringLiteral("connect wait"), LinkState::Connecting},
            {QStringLiteral("handshake answer"), LinkState::Handshake},
            {QStringLiteral("a reconnect try"), LinkState::Trying}};
        QCOMPARE(link.state(), stateIn.count(wait) ? stateIn.at(wait) : LinkState::Up);
        // Only the answer or report already due comes late.
        stage.setFaults({});
        QVERIFY(d.stageControl().running() > 0 || link.trying());
        const QStringList told = d.prompts.messages;
        if (wait == QLatin1String("a reconnect try"))
            QCOMPARE(told, QStringList{ReconnectingLossText});
        else
            QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        const QStringList fohSent = d.foh.received();
        const auto ended = [&] {
            return d.stageControl().running() == 0 && !link.trying() && (!task || task->isReady());
        };
        // Whatever was still due from the device has come by then.
        const int quietMs = LateMs + 100;

        if (!remove) {
            w.close();
            QVERIFY(!w.isVisible());
            // Ended within the close, not once the wait would have.
            QVERIFY(ended());
            QVERIFY(!link.connecting());
            QTRY_COMPARE(stage.openConnections(), 0);
            const QStringList sent = stage.received();
            QTest::qWait(quietMs);
            QCOMPARE(stage.received(), sent);
            QCOMPARE(d.foh.received(), fohSent);
        } else {
            const QPointer<DeviceController> control(&d.stageControl());
            // Asked first when it is connected; answered Yes at once.
            w.askRemoveDevice = [](QString) -> QCoro::Task<bool> { co_return true; };
            w.RemoveDeviceAction->trigger();
            QCOMPARE(w.deviceCount(), 1);
            QCOMPARE(w.shownIndex(), 0);
            // Ended within the removal, and the device's controller gone.
            QVERIFY(!control);
            QVERIFY(!task || task->isReady());
            QTRY_COMPARE(stage.openConnections(), 0);
            const QStringList sent = stage.received();
            QTest::qWait(quietMs);
            QCOMPARE(stage.received(), sent);
            // The other device goes on.
            test::cell(w.page(), RouteBox)->click();
            QTRY_VERIFY(d.foh.received().contains(Route));
        }
        if (wait == QLatin1String("a reconnect try")) {
            // The device back: no try reaches it.
            stage.clearReceived();
            QVERIFY(stage.listen(QHostAddress(QStringLiteral("127.0.0.2")), d.stagePort));
            QTest::qWait(2 * Timings.reconnectIntervalMs + 100);
            QCOMPARE(stage.openConnections(), 0);
            QVERIFY(stage.received().isEmpty());
        }
        QCOMPARE(d.prompts.messages, told);
        d.window.reset();
        QTest::qWait(100); // whatever the closed links still had on their way
        QCOMPARE(d.prompts.messages, told);
    }

    // SIGTERM and SIGHUP close the panel as its close box does: the link
    // ends and the last known setting is kept.
    void signalsCloseAsTheCloseBox_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalsCloseAsTheCloseBox() {
        QFETCH(int, signal);
        PanelFixture f;
        const CloseOnSignal closeOnSignal(*f.window);
        f.window->show();
        QVERIFY(f.connectAndLoad());
        const QString kept = LastKnownStore().pathFor(DeviceIdentity("127.0.0.1", f.device.port()));
        QFile::remove(kept);
        test::cell(f.window->page(), 5)->click();
        QTRY_VERIFY(!f.window->controller().link().pending().anyPending());
        ::raise(signal);
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(!f.window->controller().link().isConnected());
        const auto read = LastKnownStore().load(DeviceIdentity("127.0.0.1", f.device.port()));
        QVERIFY(read && read->crosspoints[5]);
    }

    // A pause the window's close cuts short returns false at once.
    void closeDuringPause() {
        PanelFixture f;
        f.window->show();
        QTimer::singleShot(200, f.window.get(), [&] { f.window->close(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!QCoro::waitFor(f.window->controller().link().Pause(5.0)));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
