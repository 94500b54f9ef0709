/*
 * Checks SockMain against a local QTcpServer. It covers which host texts isUsableHost accepts and
 * that send works only in the Connected state, delivering its bytes unchanged. Bytes the peer
 * writes come back from receive after dataArrival. Port texts such as letters, zero, negatives or
 * values above 65535 stop connectToRemote before any attempt.
 */
#include "link/sock_main.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using veskar::SockMain;

class TestSockMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usableHosts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("usable");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("ipv6 loopback") << "::1" << true;
        QTest::newRow("name") << "matrix-1.stage.local" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "not a host" << false;
        QTest::newRow("leading dot") << ".example" << false;
        QTest::newRow("control character") << "host\nname" << false;
        QTest::newRow("too long") << QString(300, u'a') << false;
    }
    void usableHosts() {
        QFETCH(QString, host);
        QFETCH(bool, usable);
        QCOMPARE(SockMain::isUsableHost(host), usable);
    }

    void sendFailsUnlessConnected() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        SockMain sock;
        // A fresh SockMain starts Closed, and send refuses there too.
        QCOMPARE(sock.state(), SockMain::Closed);
        QVERIFY(!sock.send("ackon\r\n"));
        sock.setRemoteHost(QStringLiteral("127.0.0.1"));
        sock.setRemotePort(QString::number(server.serverPort()));
        sock.connectToRemote();
        QVERIFY(sock.state() != SockMain::Connected);
        QVERIFY(!sock.send("ackon\r\n")); // while connecting: refused, not buffered
        QTRY_COMPARE(sock.state(), SockMain::Connected);
        QVERIFY(sock.send("ackon\r\n"));

        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        // Polls the event loop until the peer holds seven bytes, the length of the single accepted
        // send.
        QTRY_COMPARE(peer->bytesAvailable(), qint64(7));
        QCOMPARE(peer->readAll(), QByteArray("ackon\r\n")); // the earlier sends never went out

        QSignalSpy arrival(&sock, &SockMain::dataArrival);
        // The trailing 0xE9 byte is not valid UTF-8 on its own. The comparison shows receive hands
        // it back unchanged in a std::string.
        peer->write("OK\r\n\xE9");
        QTRY_VERIFY(arrival.count() > 0);
        QCOMPARE(sock.receive(), std::string("OK\r\n\xE9"));

        sock.close();
        QCOMPARE(sock.state(), SockMain::Closed);
        sock.close(); // harmless twice
        QVERIFY(!sock.send("status\r\n"));
    }

    void portTextsThatAreNoPort_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("letters") << "abc";
        QTest::newRow("zero") << "0";
        QTest::newRow("too large") << "70000";
        // 65537 mod 65536 is 1, so narrowing to 16 bits before the range check would accept it.
        QTest::newRow("65537 does not wrap to 1") << "65537";
        QTest::newRow("negative") << "-1";
    }
    void portTextsThatAreNoPort() {
        QFETCH(QString, port);
        SockMain sock;
        sock.setRemoteHost(QStringLiteral("127.0.0.1"));
        sock.setRemotePort(port);
        sock.connectToRemote();
        // A refused port leaves the state Closed rather than connecting, so nothing is tried.
        QCOMPARE(sock.state(), SockMain::Closed); // no attempt at all
    }
};

QTEST_GUILESS_MAIN(TestSockMain)
#include "tst_sock_main.moc"
