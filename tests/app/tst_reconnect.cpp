// Reconnect Automatically against the simulator switched off and on again.
#include "app/real_prompts.h"
#include "support/panel_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace veskar;
using test::LossMessage;
using test::PanelFixture;

namespace {

QList<LinkState> statesOf(const QSignalSpy& spy) {
    QList<LinkState> states;
    for (const QList<QVariant>& args : spy)
        states.append(args.at(0).value<LinkState>());
    return states;
}

int linesContaining(VESKAR24form& window, const QString& text) {
    int count = 0;
    for (const QString& line : window.eventLog().lines())
        if (line.contains(text))
            ++count;
    return count;
}

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() { QSettings().clear(); }

    // In real time, at the interval the operator gets: the device is away
    // for seven seconds and the panel is back within six of its return,
    // having told the loss once.
    void backSoonAfterTheDeviceReturns() {
        PanelFixture f({}, LinkTimings{});
        f.window->setReconnectAutomatically(true);
        QVERIFY(f.connectAndLoad());
        const quint16 port = f.device.port();
        f.device.stop();
        QTRY_COMPARE(f.window->page().Label3->text(), QStringLiteral("Reconnecting\u2026"));
        // Away until a try has failed for sure (about seven seconds): a fixed
        // wait raced that try on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(
            linesContaining(*f.window, QStringLiteral("no connection to 127.0.0.1:")) >= 1, 15000);
        QVERIFY(!f.window->controller().link().isConnected());
        QVERIFY(f.device.listen(QHostAddress(QHostAddress::LocalHost), port));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.window->Open->isEnabled() && f.window->controller().link().isConnected(), 6000);
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Connected"));
        QCOMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
        QCOMPARE(f.prompts.withdrawn, QStringList{ReconnectingLossText});
        QVERIFY(f.window->controller().link().reconnectTries() >= 1);
        QCOMPARE(linesContaining(*f.window, QStringLiteral("lost the connection")), 1);
        QVERIFY(linesContaining(*f.window, QStringLiteral("reconnect to 127.0.0.1:")) >= 1);
        // The grid works again.
        f.device.clearReceived();
        test::cell(f.window->page(), 7)->click();
        QVERIFY(f.waitForLines(1));
    }

    // The loss box says the panel reconnects by itself, the tries go on while
    // it is open, and it closes by itself once the device is back.
    void theLossBoxClosesOnceReconnected() {
        PanelFixture f;
        f.window->setReconnectAutomatically(true);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QVERIFY(f.connectAndLoad());
        const test::Cell leftBox = test::cell(f.window->page(), 5);
        leftBox->setFocus();
        QWidget* left = leftBox.grid();
        const quint16 port = f.device.port();
        QSignalSpy states(&f.window->controller().link(), &DeviceLink::stateChanged);
        f.device.stop();
        QTRY_COMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
        // The operator leaves the box open; the device comes back.
        QVERIFY(f.device.listen(QHostAddress(QHostAddress::LocalHost), port));
        QTRY_VERIFY_WITH_TIMEOUT(f.prompts.withdrawn.contains(ReconnectingLossText), 8000);
        // Withdrawn once connected, not before.
        QVERIFY(f.window->controller().link().isConnected());
        QCOMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
        QTRY_COMPARE(f.window->page().Label3->text(), QStringLiteral("Connected"));
        // Each failed try waits again; the one that connects ends the series.
        const QList<LinkState> path = statesOf(states);
        QVERIFY(path.size() >= 4);
        QCOMPARE(path.first(), LinkState::WaitingToRetry);
        QCOMPARE(path.mid(path.size() - 3),
                 (QList<LinkState>{LinkState::Trying, LinkState::TryHandshake, LinkState::Up}));
        // The focus is back where the operator left it, not in the address box.
        QTRY_COMPARE(f.window->focusWidget(), left);
        QVERIFY(leftBox.hasFocus());
        QVERIFY(!f.window->page().txtHost->hasSelectedText());

        // The real box goes the same way.
        RealPrompts real;
        real.message(ReconnectingLossText);
        QPointer<QWidget> box = QApplication::activeModalWidget();
        QVERIFY(box && box->isVisible());
        real.withdraw(ReconnectingLossText);
        QTRY_VERIFY(box.isNull());
    }

    // With the option off, a loss is told and nothing more happens, though
    // the device is back at once.
    void offTriesNothing() {
        PanelFixture f;
        QVERIFY(f.connectAndLoad());
        QCOMPARE(f.window->controller().link().state(), LinkState::Up);
        QSignalSpy states(&f.window->controller().link(), &DeviceLink::stateChanged);
        const quint16 port = f.device.port();
        f.device.stop();
        QTRY_COMPARE(f.prompts.messages, QStringList{LossMessage});
        QCOMPARE(statesOf(states), (QList<LinkState>{LinkState::Lost, LinkState::NotConnected}));
        QVERIFY(f.device.listen(QHostAddress(QHostAddress::LocalHost), port));
        f.expectQuiet(3 * (f.timings.reconnectIntervalMs + f.timings.connectWaitMs));
        QCOMPARE(f.device.openConnections(), 0);
        QCOMPARE(f.window->controller().link().reconnectTries(), 0);
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not Connected"));
    }

    // Tries fail quietly while the device is away; the operator's own
    // Connect or a new address ends them.
    void operatorTakesOver_data() {
        QTest::addColumn<bool>("pressConnect");
        QTest::newRow("Connect pressed") << true;
        QTest::newRow("address changed") << false;
    }
    void operatorTakesOver() {
        QFETCH(bool, pressConnect);
        // Tries counted from the start of the one before: a longer interval
        // than the connect wait leaves a wait between them.
        LinkTimings timings = test::ShortTimings;
        timings.reconnectIntervalMs = 3 * timings.connectWaitMs;
        PanelFixture f({}, timings);
        f.window->setReconnectAutomatically(true);
        QVERIFY(f.connectAndLoad());
        f.device.stop();
        // Every try waits the whole connect wait for the link.
        QTRY_VERIFY_WITH_TIMEOUT(f.window->controller().link().reconnectTries() >= 2, 8000);
        QTRY_COMPARE(f.window->page().Label3->text(), QStringLiteral("Reconnecting\u2026"));
        QCOMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
        if (pressConnect)
            f.window->page().cmdConnect->click(); // fails too: the device is still away
        else
            f.window->page().txtHost->setText(QStringLiteral("127.0.0.2"));
        QVERIFY(!f.window->controller().link().reconnecting());
        const int tries = f.window->controller().link().reconnectTries();
        f.expectQuiet(3 * (f.timings.reconnectIntervalMs + f.timings.connectWaitMs));
        QCOMPARE(f.window->controller().link().reconnectTries(), tries);
        QVERIFY(f.window->page().Label3->text().startsWith(QStringLiteral("Not ")));
        QCOMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
        // The menu keeps the option in the settings.
        QVERIFY(QSettings().value(QStringLiteral("Device/Reconnect")).toBool());
    }

    // The operator acting while a try that found the device waits: a new
    // address or the option off ends the try; Connect makes it theirs, and
    // Connect to another device connects there once the try has ended, but
    // only if the address box still names it. Either way one handshake.
    void aTryEndsWhenTheOperatorTakesOver_data() {
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QString>("reached");
        QTest::newRow("address changed") << QStringList{"type other"} << "none";
        QTest::newRow("option turned off") << QStringList{"option off"} << "none";
        QTest::newRow("Connect pressed") << QStringList{"connect"} << "lost";
        QTest::newRow("Connect to another device")
            << QStringList{"type other", "connect"} << "other";
        QTest::newRow("another device, then the lost one again")
            << QStringList{"type other", "connect", "type lost", "connect"} << "lost";
        QTest::newRow("another device, then typed over")
            << QStringList{"type other", "connect", "type nowhere"} << "none";
    }
    void aTryEndsWhenTheOperatorTakesOver() {
        QFETCH(QStringList, gestures);
        QFETCH(QString, reached);
        // A connect wait long enough to act inside it.
        LinkTimings timings = test::ShortTimings;
        timings.connectWaitMs = 600;
        PanelFixture f({}, timings);
        sim::DeviceSimulator other;
        QVERIFY(other.listen(QHostAddress(QHostAddress::LocalHost), 0));
        f.window->setReconnectAutomatically(true);
        QVERIFY(f.connectAndLoad());
        const quint16 port = f.device.port();
        f.device.stop();
        QTRY_COMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
        QVERIFY(f.device.listen(QHostAddress(QHostAddress::LocalHost), port));
        f.device.clearReceived();
        // The first try starts an interval after the loss, finds the device
        // and waits: the operator acts inside that wait.
        bool acted = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (acted || !f.window->controller().link().trying())
                return;
            acted = true;
            QVERIFY(f.window->controller().link().connecting());
            for (const QString& gesture : gestures) {
                if (gesture == QLatin1String("type other"))
                    f.window->page().txtPort->setText(QString::number(other.port()));
                else if (gesture == QLatin1String("type lost"))
                    f.window->page().txtPort->setText(QString::number(port));
                else if (gesture == QLatin1String("type nowhere"))
                    f.window->page().txtHost->setText(QStringLiteral("127.0.0.2"));
                else if (gesture == QLatin1String("option off"))
                    f.window->setReconnectAutomatically(false);
                else
                    f.window->page().cmdConnect->click();
            }
        });
        watch.start();
        QTRY_VERIFY_WITH_TIMEOUT(acted, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.window->controller().link().trying(), 5000);
        f.expectQuiet(3 * f.timings.reconnectIntervalMs);
        QCOMPARE(f.window->controller().link().reconnectTries(), 1);
        if (reached != QLatin1String("none")) {
            sim::DeviceSimulator& device = reached == QLatin1String("other") ? other : f.device;
            QTRY_VERIFY_WITH_TIMEOUT(test::cell(f.window->page(), 0)->isEnabled() &&
                                         !f.window->controller().link().connecting(),
                                     6000);
            QVERIFY(f.window->controller().link().isConnected());
            QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Connected"));
            QCOMPARE(device.openConnections(), 1);
            QTRY_VERIFY(device.received().contains(QStringLiteral("status")));
            QCOMPARE(device.received().count(QStringLiteral("ackon")), 1);
        } else {
            QVERIFY(!f.window->controller().link().isConnected());
            QVERIFY(!test::cell(f.window->page(), 0)->isEnabled());
            QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not Connected"));
        }
        if (reached != QLatin1String("lost"))
            QTRY_COMPARE(f.device.openConnections(), 0);
        if (reached != QLatin1String("other"))
            QCOMPARE(other.openConnections(), 0);
        QVERIFY(!f.window->controller().link().reconnecting());
        QCOMPARE(f.prompts.messages, QStringList{ReconnectingLossText});
    }

    // An address typed while connected, never connected to, is not where the
    // tries go after the loss: the operator has not chosen that device yet.
    void anAddressTypedBeforeTheLossIsNotTried() {
        PanelFixture f;
        f.window->setReconnectAutomatically(true);
        QVERIFY(f.connectAndLoad());
        f.window->page().txtHost->setText(QStringLiteral("127.0.0.2"));
        f.device.stop();
        QTRY_COMPARE(f.prompts.messages, QStringList{LossMessage});
        f.expectQuiet(3 * f.timings.reconnectIntervalMs);
        QCOMPARE(f.window->controller().link().reconnectTries(), 0);
        QVERIFY(!f.window->controller().link().reconnecting());
        for (const QString& line : f.window->eventLog().lines())
            QVERIFY2(!line.contains(QStringLiteral("127.0.0.2")), qPrintable(line));
    }
};

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
