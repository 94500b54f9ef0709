#include "sim/device_simulator.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace veskar::sim;

namespace {
// A client that keeps every piece it receives separately.
struct Client {
    QTcpSocket socket;
    QByteArrayList pieces;
    explicit Client(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { pieces.append(socket.readAll()); });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    bool connected() {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               3000);
    }
    void send(const QByteArray& bytes) { socket.write(bytes); }
    QByteArray all() const { return pieces.join(); }
};
// A device with the given faults, listening on 127.0.0.1.
std::unique_ptr<DeviceSimulator> startDevice(const Faults& faults = {}) {
    auto device = DeviceSimulator::onLoopback(faults);
    if (!device)
        qFatal("simulator cannot listen on 127.0.0.1");
    return device;
}
} // namespace

class TestDeviceSimulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersAndReports() {
        const auto device = startDevice();
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("ackon\r\nD 1>D 1On\r\nstatus\r\n");
        QTRY_VERIFY(client.all().endsWith("OK\r\n") && client.all().size() > 8);
        QVERIFY(client.all().startsWith("OK\r\nOK\r\nVESKAR24 status\r\n  d1>  to   d1\r\n"));
        QCOMPARE(device->received(), (QStringList{"ackon", "D 1>D 1On", "status"}));
    }

    void malformedAndOverlongLinesAreNotAnswered() {
        const auto device = startDevice();
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("D 99>D 1On\r\n" + QByteArray(300, 'x') + "\r\n" + QByteArray(5000, 'y') +
                    "\r\nackon\r\n");
        QTRY_COMPARE(client.all(), QByteArray("OK\r\n"));
        QTest::qWait(50);
        QCOMPARE(client.all(), QByteArray("OK\r\n"));
        QCOMPARE(device->openConnections(), 1);
    }

    void faults_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArrayList>("expectedPieces");
        QTest::newRow("never acknowledges") << 0 << QByteArrayList{};
        QTest::newRow("single bytes")
            << 1 << QByteArrayList{"O", "K", "\r", "\n", "O", "K", "\r", "\n"};
        QTest::newRow("paired") << 2 << QByteArrayList{"OK\r\nOK\r\n"};
    }
    void faults() {
        QFETCH(int, fault);
        QFETCH(QByteArrayList, expectedPieces);
        Faults faults;
        faults.neverAcknowledge = fault == 0;
        faults.singleByteAcknowledgements = fault == 1;
        faults.pairedAcknowledgements = fault == 2;
        const auto device = startDevice(faults);
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("ackon\r\n");
        QTest::qWait(30); // two answers that the client can tell apart
        client.send("ackon\r\n");
        QTest::qWait(200);
        QCOMPARE(client.all(), expectedPieces.join());
        if (fault == 1) // a slow reader may find two bytes waiting, but never a whole answer
            QVERIFY(client.pieces.size() >= 6);
        else
            QCOMPARE(client.pieces, expectedPieces);
    }

    void closesAfterTheNthCommand() {
        Faults faults;
        faults.closeAfterCommands = 2;
        const auto device = startDevice(faults);
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("ackon\r\n");
        QTRY_COMPARE(client.all(), QByteArray("OK\r\n"));
        client.send("ackon\r\n");
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(client.all(), QByteArray("OK\r\n"));
    }

    void reportOverride() {
        Faults faults;
        faults.reportText = "junk>OK\r\n";
        const auto device = startDevice(faults);
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("status\r\n");
        QTRY_COMPARE(client.all(), QByteArray("junk>OK\r\n"));
    }

    void acceptsOnlyAfterItsDelay() {
        Faults faults;
        faults.acceptAfterMs = 2500;
        const auto device = startDevice(faults);
        QElapsedTimer clock;
        clock.start();
        Client client(device->port());
        QVERIFY(QTest::qWaitFor(
            [&] { return client.socket.state() == QAbstractSocket::ConnectedState; }, 10000));
        QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSimulator)
#include "tst_device_simulator.moc"
