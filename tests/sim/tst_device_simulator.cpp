/*
 * Drives the device simulator over real TCP connections on loopback addresses and checks what it
 * answers, what it logs as received and how each fault changes that. The faults cover stuck
 * crosspoints, dropped, split, paired, doubled or late answers and reports, closing after a set
 * command, delayed accepts and restarts. Each test starts its own simulator through startDevice,
 * connects Client objects, sends raw lines ending in CR LF, then waits with QTRY macros or
 * expectQuiet before comparing. Client keeps every chunk it reads separately, so a test can tell
 * how an answer was split and, with a timer, when each part arrived.
 */
#include "sim/device_simulator.h"
#include "support/quiet.h"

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
    // One entry per readyRead, in arrival order; all() joins them when only the bytes matter.
    QByteArrayList pieces;
    explicit Client(quint16 port,
                    const QHostAddress& host = QHostAddress(QHostAddress::LocalHost)) {
        // The socket is the context object, so the handler goes away with the socket.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { pieces.append(socket.readAll()); });
        socket.connectToHost(host, port);
    }
    bool connected() {
        // Waits up to 3 seconds, running events so the connect can complete.
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               3000);
    }
    void send(const QByteArray& bytes) { socket.write(bytes); }
    QByteArray all() const { return pieces.join(); }
};
// A device with the given faults, listening on 127.0.0.1.
std::unique_ptr<DeviceSimulator> startDevice(const Faults& faults = {}) {
    // A simulator that cannot listen makes every test meaningless, so qFatal ends the run.
    auto device = DeviceSimulator::onLoopback(faults);
    if (!device)
        qFatal("simulator cannot listen on 127.0.0.1");
    return device;
}
} // namespace

class TestDeviceSimulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two devices on one port at two loopback addresses, each its own; an
    // address off this computer is refused without listening there.
    void twoDevicesOnLoopbackAddresses() {
        const QHostAddress second(QStringLiteral("127.0.0.2"));
        const auto stage = DeviceSimulator::onLoopback({}, second);
        QVERIFY(stage);
        QCOMPARE(stage->port() > 0, true);
        // The second device asks for the first one's port, which works only because the two listen
        // on different loopback addresses.
        const auto foh =
            DeviceSimulator::onLoopback({}, QHostAddress(QHostAddress::LocalHost), stage->port());
        QVERIFY(foh);
        Client toStage(stage->port(), second);
        Client toFoh(foh->port());
        QVERIFY(toStage.connected());
        QVERIFY(toFoh.connected());
        // Different crosspoints per client, so the received logs below show which device took
        // which line.
        toStage.send("D 1>D 2On\r\n");
        toFoh.send("D 3>D 4On\r\n");
        QTRY_COMPARE(toStage.all(), QByteArray("OK\r\n"));
        QTRY_COMPARE(toFoh.all(), QByteArray("OK\r\n"));
        QCOMPARE(stage->received(), QStringList{"D 1>D 2On"});
        QCOMPARE(foh->received(), QStringList{"D 3>D 4On"});

        // The documentation address and the IPv4 and IPv6 wildcard addresses must each make
        // onLoopback return nothing.
        for (const char* elsewhere : {"192.0.2.1", "0.0.0.0", "::"})
            QVERIFY2(!DeviceSimulator::onLoopback({}, QHostAddress(QString::fromLatin1(elsewhere))),
                     elsewhere);
    }

    void answersAndReports() {
        const auto device = startDevice();
        Client client(device->port());
        QVERIFY(client.connected());
        // Three lines in one write: the simulator splits them itself and answers each in order.
        client.send("ackon\r\nD 1>D 1On\r\nstatus\r\n");
        // The two acknowledgements alone make 8 bytes, so the wait ends only once the status
        // report has followed and the text again ends in OK.
        QTRY_VERIFY(client.all().endsWith("OK\r\n") && client.all().size() > 8);
        QVERIFY(client.all().startsWith("OK\r\nOK\r\nVESKAR24 status\r\n  d1>  to   d1\r\n"));
        // received() logs each line without its line ending, ackon and status included.
        QCOMPARE(device->received(), (QStringList{"ackon", "D 1>D 1On", "status"}));
    }

    // A stuck crosspoint is answered "OK" like any other and stays as it was,
    // whatever the command ("All Off" too); its neighbours switch.
    void aStuckCrosspointIsAnsweredAndStays() {
        Faults stuck;
        stuck.stuckCrosspoints = {24, 25}; // D1 and D2 to output D2
        const auto device = startDevice(stuck);
        // Set directly on the state, so index 25 starts on and 24 starts off, and both must keep
        // those values.
        device->state().crosspoints[25] = true;
        Client client(device->port());
        QVERIFY(client.connected());
        // All three get OK: the first targets stuck 24, the second sets neighbour 26, and All Off
        // then clears 26 but not 25.
        client.send("D 1>D 2On\r\nD 3>D 2On\r\nAll Off\r\n");
        QTRY_COMPARE(client.all(), QByteArray("OK\r\nOK\r\nOK\r\n"));
        QVERIFY(!device->state().crosspoints[24]);
        QVERIFY(device->state().crosspoints[25]);
        QVERIFY(!device->state().crosspoints[26]);
        // Sent again after All Off to show the neighbour still switches.
        client.send("D 3>D 2On\r\n");
        QTRY_VERIFY(device->state().crosspoints[26]);
    }

    void malformedAndOverlongLinesAreNotAnswered() {
        const auto device = startDevice();
        Client client(device->port());
        QVERIFY(client.connected());
        // An out-of-range channel, a 300-byte line and a 5000-byte line get no answer; only the
        // trailing ackon is answered, so the long lines neither jam the reader nor drop the link.
        client.send("D 99>D 1On\r\n" + QByteArray(300, 'x') + "\r\n" + QByteArray(5000, 'y') +
                    "\r\nackon\r\n");
        QTRY_COMPARE(client.all(), QByteArray("OK\r\n"));
        veskar::test::expectQuiet(50);
        QCOMPARE(client.all(), QByteArray("OK\r\n"));
        QCOMPARE(device->openConnections(), 1);
    }

    void faults_data() {
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QByteArrayList>("expectedPieces");
        // A slow reader may find two bytes waiting at once, but never a whole answer.
        QTest::addColumn<int>("fewestPieces");
        Faults mute;
        mute.neverAcknowledge = true;
        Faults bytes;
        bytes.singleByteAcknowledgements = true;
        Faults paired;
        paired.pairedAcknowledgements = true;
        // Never acknowledging: both commands go unanswered.
        QTest::newRow("never acknowledges") << mute << QByteArrayList{} << 0;
        // Eight one-byte writes, accepted as at least 6 reads.
        QTest::newRow("single bytes")
            << bytes << QByteArrayList{"O", "K", "\r", "\n", "O", "K", "\r", "\n"} << 6;
        // The first OK is held until the second, and both leave in one piece despite the 30 ms gap
        // between commands.
        QTest::newRow("paired") << paired << QByteArrayList{"OK\r\nOK\r\n"} << 1;
        Faults silent;
        // The first command is answered; from the second on nothing is.
        silent.silentFromCommand = 2;
        QTest::newRow("silent from the second") << silent << QByteArrayList{"OK\r\n"} << 1;
    }
    void faults() {
        QFETCH(Faults, faults);
        QFETCH(QByteArrayList, expectedPieces);
        QFETCH(int, fewestPieces);
        const auto device = startDevice(faults);
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("ackon\r\n");
        QTest::qWait(30); // two answers that the client can tell apart
        client.send("ackon\r\n");
        // 200 ms without traffic lets any late or held answer arrive before the compare.
        veskar::test::expectQuiet(200);
        QCOMPARE(client.all(), expectedPieces.join());
        // Reads may merge pieces, down to fewestPieces, but never split them finer than expected.
        QVERIFY(client.pieces.size() >= fewestPieces);
        QVERIFY(client.pieces.size() <= expectedPieces.size());
    }

    // What "status" then a command get back, piece by piece and when.
    void reportFaults_data() {
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<int>("pieces");       // the command's answer comes with the last
        QTest::addColumn<int>("firstAfterMs"); // the first piece, at least
        QTest::addColumn<int>("lastAfterMs");  // the last piece, at least
        Faults late;
        late.reportDelayMs = 400;
        Faults pieces;
        pieces.reportPieces = 4;
        pieces.reportPieceGapMs = 100;
        Faults lateInPieces = pieces;
        lateInPieces.reportDelayMs = 300;
        Faults twice;
        twice.answerTwice = true;
        twice.reportAnswerTwice = true;
        // Late: the whole report in one piece, no earlier than 400 ms after sending.
        QTest::newRow("late") << late << 1 << 400 << 400;
        // Four pieces 100 ms apart put the last at least 3 × 100 = 300 ms after sending; the late
        // variant adds 300 ms before the first, giving 300 and 600.
        QTest::newRow("in pieces") << pieces << 4 << 0 << 300;
        QTest::newRow("late, in pieces") << lateInPieces << 4 << 300 << 600;
        // Doubled answers still arrive in one piece, with no delay.
        QTest::newRow("every OK twice") << twice << 1 << 0 << 0;
    }
    void reportFaults() {
        QFETCH(Faults, faults);
        QFETCH(int, pieces);
        QFETCH(int, firstAfterMs);
        QFETCH(int, lastAfterMs);
        const auto device = startDevice(faults);
        // One crosspoint on, so the report differs from a fresh device's.
        device->state().crosspoints[0] = true;
        const QByteArray ok("OK\r\n");
        // The report, then an extra OK if the report itself is answered twice, then one or two OKs
        // for the crosspoint command.
        const QByteArray expected = QByteArray::fromStdString(device->state().statusReport()) +
                                    (faults.reportAnswerTwice ? ok : QByteArray()) +
                                    (faults.answerTwice ? ok + ok : ok);
        Client client(device->port());
        QVERIFY(client.connected());
        QList<qint64> times;
        QElapsedTimer clock;
        // Connected after Client's own handler, so each time stamp belongs to the piece appended
        // just before it.
        QObject::connect(&client.socket, &QTcpSocket::readyRead, &client.socket,
                         [&] { times << clock.elapsed(); });
        clock.start();
        client.send("status\r\nD 2>D 1On\r\n");
        // Waits for at least the expected length, then 50 ms more so any extra bytes would show in
        // the compare.
        QTRY_VERIFY(client.all().size() >= expected.size());
        veskar::test::expectQuiet(50);
        // The report whole, and the command's answer only after it.
        QCOMPARE(client.all(), expected);
        QCOMPARE(client.pieces.size(), pieces);
        QVERIFY2(times.first() >= firstAfterMs && times.last() >= lastAfterMs,
                 qPrintable(QString::number(times.first()) + u' ' + QString::number(times.last())));
    }

    void closesAfterTheNthCommand() {
        Faults faults;
        // The second command closes the link instead of being answered, so only the first OK
        // arrives.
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
        // The report text replaces the real report byte for byte.
        faults.reportText = "junk>OK\r\n";
        const auto device = startDevice(faults);
        Client client(device->port());
        QVERIFY(client.connected());
        client.send("status\r\n");
        QTRY_COMPARE(client.all(), QByteArray("junk>OK\r\n"));
    }

    // A restart closes every link itself, the idle one and the one owed a
    // report, refuses connections while away and comes back on the same
    // port as it starts: fresh state, nothing owed from before.
    void restartClosesEveryLinkAndComesBackFresh() {
        Faults faults;
        // A 150 ms report delay keeps busy's status answer owed when the restart comes.
        faults.reportDelayMs = 150;
        const auto device = startDevice(faults);
        const quint16 port = device->port();
        QSignalSpy restarted(device.get(), &DeviceSimulator::restarted);
        Client idle(port);
        Client busy(port);
        QVERIFY(idle.connected() && busy.connected());
        idle.send("D 1>D 2On\r\n");
        QTRY_COMPARE(idle.all(), QByteArray("OK\r\n"));
        // What a default-built state reports, which a restarted device must answer with.
        const QByteArray fresh = QByteArray::fromStdString(DeviceState().statusReport());
        QVERIFY(QByteArray::fromStdString(device->state().statusReport()) != fresh);
        busy.send("status\r\n");
        // Both lines logged means the status request is in hand while its report is still owed.
        QTRY_COMPARE(device->received().size(), 2);
        QList<QAbstractSocket::SocketError> errors;
        // Hooked up only now, so errors holds just what the restart causes.
        for (Client* client : {&idle, &busy})
            QObject::connect(&client->socket, &QTcpSocket::errorOccurred, &client->socket,
                             [&errors](QAbstractSocket::SocketError error) { errors << error; });

        device->restart(400);
        QVERIFY(device->restarting());
        QTRY_COMPARE(idle.socket.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(busy.socket.state(), QAbstractSocket::UnconnectedState);
        // The device's own close, read as the end of the stream.
        QCOMPARE(errors,
                 (QList<QAbstractSocket::SocketError>{QAbstractSocket::RemoteHostClosedError,
                                                      QAbstractSocket::RemoteHostClosedError}));
        // A connect while the device is down is refused, and restarted has not fired yet.
        Client early(port);
        QTRY_COMPARE(early.socket.error(), QAbstractSocket::ConnectionRefusedError);
        QCOMPARE(restarted.size(), 0);

        QTRY_COMPARE(restarted.size(), 1);
        QVERIFY(!device->restarting());
        QCOMPARE(device->port(), port);
        QCOMPARE(busy.all(), QByteArray()); // the report owed went with the link
        Client after(port);
        QVERIFY(after.connected());
        after.send("status\r\n");
        QTRY_COMPARE(after.all(), fresh);
        // The received log outlives the restart and keeps lines from both sides of it, while the
        // state answered above is fresh.
        QCOMPARE(device->received(), (QStringList{"D 1>D 2On", "status", "status"}));
        // Only after counts; the links the restart closed and the refused one are gone.
        QCOMPARE(device->openConnections(), 1);
    }

    // Its own close of an idle link: the panel reads the end of the stream,
    // and the device, still up, takes the next connection at once.
    void closesItsLinksAndStaysUp() {
        const auto device = startDevice();
        Client idle(device->port());
        QVERIFY(idle.connected());
        // Drops the links without a restart, so the listener stays open.
        device->closeConnections();
        QTRY_COMPARE(idle.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(idle.socket.error(), QAbstractSocket::RemoteHostClosedError);
        Client next(device->port());
        QVERIFY(next.connected());
        next.send("ackon\r\n");
        QTRY_COMPARE(next.all(), QByteArray("OK\r\n"));
    }

    // With its fault set it restarts by itself, again and again.
    void restartsByItselfAfterItsFault() {
        Faults faults;
        faults.restartAfterMs = 150;
        faults.restartDownMs = 100;
        const auto device = startDevice(faults);
        QSignalSpy restarted(device.get(), &DeviceSimulator::restarted);
        Client client(device->port());
        QVERIFY(client.connected());
        // The client's link closes at the first restart, and two restarts show it repeats.
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(restarted.size(), 2);
        Client again(device->port());
        QVERIFY(again.connected());
        device->stop(); // no restart after a switch-off
        // 400 ms is longer than the 150 and 100 ms set, so an unchanged count shows stop ended the
        // cycle.
        veskar::test::expectQuiet(400);
        QCOMPARE(restarted.size(), 2);
        QVERIFY(!device->restarting());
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
        // Accept is held back 2500 ms; the wait allows 10 s, and the check passes from 2000 ms on.
        QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSimulator)
#include "tst_device_simulator.moc"
