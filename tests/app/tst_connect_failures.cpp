/*
 * Qt Test cases for Connect attempts that fail: unreachable hosts and ports, a device that accepts
 * too late, and a device that never acknowledges the handshake. The unreachable rows choose their
 * port text through a PortPick function that is called after the fixture exists, so a row can use
 * the fixture's listening port or a port that was just closed.
 */
#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <functional>

using namespace veskar;
using test::PanelFixture;

namespace {
// The port text a row types, worked out once the row's device is listening.
using PortPick = std::function<QString(const PanelFixture&)>;

// Listens on an ephemeral localhost port and returns its number; the server closes when probe goes
// out of scope, so the port is free but refusing when the panel tries it. qFatal ends the run if
// listening fails.
QString closedPort(const PanelFixture&) {
    QTcpServer probe; // a port that was free a moment ago
    if (!probe.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1");
    return QString::number(probe.serverPort());
}
QString devicePort(const PanelFixture& f) {
    return QString::number(f.device.port());
}
// The lambda keeps the raw pointer, so text must outlive it; the string literals passed in do.
PortPick portText(const char* text) {
    return [text](const PanelFixture&) { return QString::fromLatin1(text); };
}
} // namespace

// Q_DECLARE_METATYPE lets PortPick be used as a QTest column and read back with QFETCH.
Q_DECLARE_METATYPE(PortPick)

class TestConnectFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Nothing to connect to: the attempt fails quietly after its two seconds.
    void unreachable_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<PortPick>("port");
        QTest::newRow("refused port") << "127.0.0.1" << PortPick(closedPort);
        QTest::newRow("empty host") << "" << PortPick(devicePort);
        QTest::newRow("not a host") << "not a host" << PortPick(devicePort);
        QTest::newRow("port abc") << "127.0.0.1" << portText("abc");
        QTest::newRow("port 0") << "127.0.0.1" << portText("0");
        QTest::newRow("port 70000") << "127.0.0.1" << portText("70000");
    }
    void unreachable() {
        QFETCH(QString, host);
        QFETCH(PortPick, port);
        PanelFixture f;
        f.window->page().txtHost->setText(host);
        f.window->page().txtPort->setText(port(f));
        QVERIFY(f.pressConnectAndWait());
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not connected"));
        QVERIFY(f.window->controller().link().socketState() != SockMain::Connected);
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(!test::cell(f.window->page(), 0)->isEnabled()); // a failed attempt does not unlock
        QVERIFY(f.sentLines().isEmpty());
    }

    // An accept 3000 ms late comes after the two-second attempt has ended, so it is treated like
    // no device at all and nothing is sent.
    void deviceAcceptingAfterThreeSecondsCountsAsUnreachable() {
        sim::Faults slow;
        slow.acceptAfterMs = 3000;
        PanelFixture f(slow);
        QVERIFY(f.pressConnectAndWait());
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not connected"));
        QVERIFY(f.sentLines().isEmpty());
    }

    void deviceThatNeverAnswersTheHandshake() {
        sim::Faults mute;
        mute.neverAcknowledge = true;
        PanelFixture f(mute);
        QStringList captionsAtMessage;
        // Records the caption at the moment the loss prompt appears: "Not Connected" then, while
        // the caption left afterwards is "Not connected" with a lower-case c.
        f.prompts.onMessage = [&](const QString&) {
            captionsAtMessage << f.window->page().Label3->text();
        };
        QVERIFY(f.pressConnectAndWait());
        QCOMPARE(f.prompts.messages, QStringList{test::LossMessage});
        QCOMPARE(captionsAtMessage, QStringList{QStringLiteral("Not Connected")});
        QCOMPARE(f.window->page().Label3->text(), QStringLiteral("Not connected"));
        QVERIFY(!test::cell(f.window->page(), 0)->isEnabled());
        QVERIFY(!f.window->controller().link().Timer1().isActive());
        // Only "ackon" goes out, because "status" is never sent without an acknowledgement.
        QCOMPARE(f.sentLines(), QStringList{QStringLiteral("ackon")});
    }
};

QTEST_MAIN(TestConnectFailures)
#include "tst_connect_failures.moc"
