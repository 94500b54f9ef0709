#include "app/close_on_signal.h"
#include "presets/last_known_store.h"
#include "support/panel_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace veskar;
using test::PanelFixture;

// Closing the window inside any wait ends the waiting procedure at once.
class TestClosing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeDuringAWait_data() {
        QTest::addColumn<bool>("mute");
        QTest::newRow("connect wait") << false;
        QTest::newRow("handshake wait") << true;
    }
    void closeDuringAWait() {
        QFETCH(bool, mute);
        sim::Faults faults;
        faults.neverAcknowledge = mute;
        // A connect wait of a second, to close inside it or just after it.
        LinkTimings timings = test::ShortTimings;
        timings.connectWaitMs = 1000;
        PanelFixture f(faults, timings);
        f.window->show();
        const int closeAt = mute ? 1300 : 500;
        QTimer::singleShot(closeAt, f.window.get(), [&] { f.window->close(); });
        QElapsedTimer clock;
        clock.start();
        f.window->page().cmdConnect->click();
        QVERIFY2(clock.elapsed() < closeAt + 300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!f.window->isVisible());
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(!f.window->controller().link().Timer1().isActive());
        QVERIFY(!f.window->controller().link().isConnected());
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
        const QString kept =
            LastKnownStore().pathFor("127.0.0.1", QString::number(f.device.port()));
        QFile::remove(kept);
        f.window->page().controls().box(5)->click();
        QTRY_VERIFY(!f.window->controller().link().pending().anyPending());
        ::raise(signal);
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(!f.window->controller().link().isConnected());
        const auto read = LastKnownStore().load("127.0.0.1", QString::number(f.device.port()));
        QVERIFY(read && read->crosspoints[5]);
    }

    void closeDuringPause() {
        PanelFixture f;
        f.window->show();
        QTimer::singleShot(200, f.window.get(), [&] { f.window->close(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!f.window->controller().link().Pause(5.0));
        QVERIFY(clock.elapsed() < 1000);
    }
};

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
