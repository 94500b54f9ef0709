#include "support/panel_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace veskar;
using test::PanelFixture;

class TestConnectFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Nothing to connect to: the attempt fails quietly after its two seconds.
    void unreachable_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("refused port") << "127.0.0.1"
                                      << "closed";
        QTest::newRow("empty host") << ""
                                    << "device";
        QTest::newRow("not a host") << "not a host"
                                    << "device";
        QTest::newRow("port abc") << "127.0.0.1"
                                  << "abc";
        QTest::newRow("port 0") << "127.0.0.1"
                                << "0";
        QTest::newRow("port 70000") << "127.0.0.1"
                                    << "70000";
    }
    void unreachable() {
        QFETCH(QString, host);
        QFETCH(QString, port);
        PanelFixture f;
        if (port == QLatin1String("closed")) {
            QTcpServer probe; // a port that was free a moment ago
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = QString::number(probe.serverPort());
        } else if (port == QLatin1String("device")) {
            port = QString::number(f.device.port());
        }
        f.window->txtHost->setText(host);
        f.window->txtPort->setText(port);
        f.window->cmdConnect->click();
        QCOMPARE(f.window->Label3->text(), QStringLiteral("Not connected"));
        QCOMPARE(f.window->link().linkState() == 7, false);
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(!f.window->Check1[0]->isEnabled()); // a failed attempt does not unlock
        QVERIFY(f.sentLines().isEmpty());
    }

    void deviceAcceptingAfterThreeSecondsCountsAsUnreachable() {
        sim::Faults slow;
        slow.acceptAfterMs = 3000;
        PanelFixture f(slow);
        f.window->cmdConnect->click();
        QCOMPARE(f.window->Label3->text(), QStringLiteral("Not connected"));
        QVERIFY(f.sentLines().isEmpty());
    }

    void deviceThatNeverAnswersTheHandshake() {
        sim::Faults mute;
        mute.neverAcknowledge = true;
        PanelFixture f(mute);
        QStringList captionsAtMessage;
        f.prompts.onMessage = [&](const QString&) {
            captionsAtMessage << f.window->Label3->text();
        };
        f.window->cmdConnect->click();
        QCOMPARE(f.prompts.messages, QStringList{test::LossMessage});
        QCOMPARE(captionsAtMessage, QStringList{QStringLiteral("Not Connected")});
        QCOMPARE(f.window->Label3->text(), QStringLiteral("Not connected"));
        QVERIFY(!f.window->Check1[0]->isEnabled());
        QVERIFY(!f.window->link().Timer1().isActive());
        QCOMPARE(f.sentLines(), QStringList{QStringLiteral("ackon")});
    }
};

QTEST_MAIN(TestConnectFailures)
#include "tst_connect_failures.moc"
