/*
 * Simulates the device on a TCP server. takeConnections gives each accepted socket a Connection
 * record, readFrom cuts the incoming bytes into lines, and handleLine applies each line to the
 * shared DeviceState and answers through acknowledge or sendReport. Every answer passes through
 * reply(), which can queue it behind a report still going out in pieces or hold it to join the
 * next one; writeNow and the byte-at-a-time trickle do the writing. The settings in m_faults shape
 * each of these steps, and three single-shot timers drive the held-back accepts, a restart's time
 * away and the next planned restart. Sockets are deleted later, so every delayed callback looks
 * its socket up again with connectionOf and gives up when the record is gone.
 */
#include "sim/device_simulator.h"

#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace veskar::sim {

namespace {
// The answer to every acknowledged command; doubled, joined, paired and trickled answers are all
// built from it.
const QByteArray Ack = QByteArrayLiteral("OK\r\n");
// Shows bytes in the log with CR and LF written as \r and \n, so "OK\r\n" logs as OK\r\n and one
// entry stays on one log line.
QString printable(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes);
    text.replace(QChar(u'\r'), QStringLiteral("\\r")).replace(QChar(u'\n'), QStringLiteral("\\n"));
    return text;
}
} // namespace

// The timers are single-shot: a hold or a restart is armed again only by listen(), which
// comeBack() calls after each restart, so planned restarts repeat.
DeviceSimulator::DeviceSimulator(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &DeviceSimulator::takeConnections);
    for (QTimer* timer : {&m_acceptTimer, &m_restartTimer, &m_nextRestart})
        timer->setSingleShot(true);
    connect(&m_acceptTimer, &QTimer::timeout, this, &DeviceSimulator::releaseAcceptQueue);
    connect(&m_restartTimer, &QTimer::timeout, this, &DeviceSimulator::comeBack);
    // The time away is read from the faults in force when the timer fires, not when it was armed.
    connect(&m_nextRestart, &QTimer::timeout, this, [this] { restart(m_faults.restartDownMs); });
}

// Faults are set before listen() because listen() reads acceptAfterMs and restartAfterMs; a
// non-loopback address or a failed listen gives null.
std::unique_ptr<DeviceSimulator>
DeviceSimulator::onLoopback(const Faults& faults, const QHostAddress& address, quint16 port) {
    // A test's device never listens where another computer could reach it.
    if (!address.isLoopback())
        return nullptr;
    auto device = std::make_unique<DeviceSimulator>();
    device->setFaults(faults);
    if (!device->listen(address, port))
        return nullptr;
    return device;
}

// Detaches this object from each tracked socket so that none of their handlers, such as the one
// erasing from m_connections, runs while this object is being taken apart; the queue filler has no
// parent and is deleted here.
DeviceSimulator::~DeviceSimulator() {
    for (const auto& entry : m_connections)
        entry.first->disconnect(this);
    delete m_queueFiller;
}

// A zero backlog is requested before listening so that the filler alone fills the queue. The real
// port is read back because port 0 picks a free one, and a restart must listen there again.
bool DeviceSimulator::listen(const QHostAddress& address, quint16 port) {
    if (m_faults.acceptAfterMs > 0)
        m_server.setListenBacklogSize(0);
    if (!m_server.listen(address, port))
        return false;
    m_address = address;
    m_listenPort = m_server.serverPort();
    if (m_faults.acceptAfterMs > 0)
        holdAcceptQueue();
    if (m_faults.restartAfterMs > 0)
        m_nextRestart.start(m_faults.restartAfterMs);
    return true;
}

// Clearing m_ackHeld keeps an answer held under the old faults from being paired under the new
// ones.
void DeviceSimulator::setFaults(const Faults& faults) {
    m_faults = faults;
    m_ackHeld = false;
}

// The kernel completes a connection as soon as it is queued, whether or not
// anyone accepts it. To make the panel's attempt really wait, the one-place
// queue is filled first, so the panel's connection requests are dropped until
// the filler is taken away.
void DeviceSimulator::holdAcceptQueue() {
    m_server.pauseAccepting();
    m_queueFiller = new QTcpSocket;
    m_queueFiller->connectToHost(m_server.serverAddress(), m_server.serverPort());
    // Waits up to a second for the filler to be queued; its local port is kept so takeConnections
    // can recognise the filler's own connection once accepting resumes and drop it.
    m_queueFiller->waitForConnected(1000);
    m_fillerPort = m_queueFiller->localPort();
    log(QStringLiteral("holding connections for %1 ms").arg(m_faults.acceptAfterMs));
    m_acceptTimer.start(m_faults.acceptAfterMs);
}

// Accepting resumes before the filler is dropped, so the connections the panel retries can be
// taken.
void DeviceSimulator::releaseAcceptQueue() {
    m_server.resumeAccepting();
    dropQueueFiller();
    log(QStringLiteral("accepting connections"));
}

// Does nothing beyond stopping the timer when there is no filler, so restart() can call it whether
// or not a hold is running.
void DeviceSimulator::dropQueueFiller() {
    m_acceptTimer.stop();
    if (m_queueFiller) {
        m_queueFiller->abort();
        m_queueFiller->deleteLater();
        m_queueFiller = nullptr;
    }
}

// Counts only sockets still connected; an aborted socket stays in the map until its deferred
// deletion erases it.
int DeviceSimulator::openConnections() const {
    int open = 0;
    for (const auto& entry : m_connections)
        if (entry.first->state() == QAbstractSocket::ConnectedState)
            ++open;
    return open;
}

// Resets every link instead of closing it cleanly; the records go once the deleted sockets emit
// destroyed.
void DeviceSimulator::dropConnections() {
    std::vector<QTcpSocket*> sockets;
    for (const auto& entry : m_connections)
        sockets.push_back(entry.first);
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

// The state and the received lines are kept, so listen() afterwards resumes with the same
// crosspoints and gains.
void DeviceSimulator::stop() {
    m_restartTimer.stop();
    m_nextRestart.stop();
    m_server.close();
    dropConnections();
    log(QStringLiteral("switched off"));
}

void DeviceSimulator::closeConnections() {
    // Forgotten first: a reply still due, a report's next piece, a trickle,
    // never goes out, and nothing more is read.
    std::vector<QTcpSocket*> sockets;
    for (const auto& entry : m_connections)
        sockets.push_back(entry.first);
    m_connections.clear();
    // An unconnected socket emits no more disconnected signal and is deleted here; the others
    // close cleanly, and their disconnected-to-deleteLater link, whose receiver is the socket,
    // still deletes them.
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            socket->disconnectFromHost();
    }
    log(QStringLiteral("closed %1 link(s)").arg(sockets.size()));
}

// The server is closed and the filler dropped first, so nothing is accepted while away;
// m_fillerPort is cleared so a later panel socket is not mistaken for the filler. A negative
// downMs is treated as 0.
void DeviceSimulator::restart(int downMs) {
    m_nextRestart.stop();
    m_server.close();
    dropQueueFiller();
    m_fillerPort = 0;
    closeConnections();
    log(QStringLiteral("restarting, away for %1 ms").arg(downMs));
    m_restartTimer.start(std::max(0, downMs));
}

// When the port cannot be taken again, it retries every 100 ms. On success the state goes back to
// its start and restarted() lets the owner load other settings, as the demo option does.
void DeviceSimulator::comeBack() {
    if (!listen(m_address, m_listenPort)) {
        log(QStringLiteral("cannot listen again on port %1: %2")
                .arg(m_listenPort)
                .arg(m_server.errorString()),
            LogLevel::Problem);
        m_restartTimer.start(100);
        return;
    }
    m_state.reset();
    m_ackHeld = false;
    log(QStringLiteral("restarted, listening on port %1").arg(m_listenPort));
    Q_EMIT restarted();
}

// Takes every queued connection in one pass. The socket whose peer port equals the filler's local
// port is closed and discarded; the port is then cleared, so only one match is dropped.
void DeviceSimulator::takeConnections() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_fillerPort != 0 && socket->peerPort() == m_fillerPort) {
            m_fillerPort = 0;
            socket->abort(); // our own queue filler
            socket->deleteLater();
            continue;
        }
        // Disables Nagle's algorithm so each small answer leaves as written rather than waiting to
        // be combined with the next.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.emplace(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The record lives as long as the socket object, not the link: it is erased on destroyed,
        // which disconnected leads to through deleteLater.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.erase(socket); });
        log(QStringLiteral("connection from %1:%2")
                .arg(socket->peerAddress().toString())
                .arg(socket->peerPort()));
    }
}

DeviceSimulator::Connection* DeviceSimulator::connectionOf(QTcpSocket* socket) {
    const auto found = m_connections.find(socket);
    return found == m_connections.end() ? nullptr : &found->second;
}

// Buffers input per connection and handles each LF-ended line with one trailing CR stripped. If
// 300 bytes arrive without an LF, the buffer is cleared and discarding is set, so on
// "...\nstatus\n" the bytes up to the first LF are dropped and "status" is handled.
void DeviceSimulator::readFrom(QTcpSocket* socket) {
    Connection* connection = connectionOf(socket);
    if (!connection)
        return;
    // Abort() only queues the socket's deletion, so the entry outlives the loop.
    QByteArray& pending = connection->pending;
    bool& discarding = connection->discarding;
    pending += socket->readAll();
    qsizetype newline = 0;
    while ((newline = pending.indexOf('\n')) >= 0) {
        QByteArray line = pending.left(newline);
        pending.remove(0, newline + 1);
        // The tail of a line whose start was already dropped.
        if (discarding) {
            discarding = false;
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(socket, line);
        // handleLine may have aborted the link (closeAfterCommands); the lines still buffered are
        // then left unhandled.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    if (pending.size() > MaxLineBytes) {
        log(QStringLiteral("over-long line dropped (%1 bytes so far)").arg(pending.size()),
            LogLevel::Problem);
        pending.clear();
        discarding = true;
    }
}

// A whole line over MaxLineBytes that arrived in one read is logged but not recorded, counted or
// applied.
void DeviceSimulator::handleLine(QTcpSocket* socket, const QByteArray& line) {
    const QString shown = printable(line);
    log(QStringLiteral("<- %1").arg(shown));
    if (line.size() > MaxLineBytes) {
        log(QStringLiteral("   over-long line, not answered"), LogLevel::Problem);
        return;
    }
    m_received.append(QString::fromLatin1(line));
    ++m_commandCount;
    Q_EMIT lineReceived(QString::fromLatin1(line));

    // The drop happens once: the count is set to 0 so later links stay up. The line that triggers
    // it is recorded and counted but not applied.
    if (m_faults.closeAfterCommands > 0 && m_commandCount >= m_faults.closeAfterCommands) {
        log(QStringLiteral("   dropping the link"));
        m_faults.closeAfterCommands = 0;
        socket->abort();
        return;
    }
    // The second answer owed by the previous command goes out when the next line arrives, ahead of
    // this line's reply. If a report is still being sent, it joins the queue; otherwise splitting
    // is set for 20 ms, so this line's reply is queued and written separately.
    if (Connection* connection = connectionOf(socket);
        connection && std::exchange(connection->secondAnswerOwed, false)) {
        if (connection->splitting) {
            // Replies are held back already: the second answer waits its turn.
            connection->queued += Ack;
        } else {
            // The last command's second answer reaches the panel in a read of
            // its own; this line's reply follows a little later.
            writeNow(socket, Ack);
            connection->splitting = true;
            QPointer<QTcpSocket> target(socket);
            // The socket may be gone by then; connectionOf returns null for a cleared QPointer,
            // and the lambda does nothing.
            QTimer::singleShot(20, this, [this, target] {
                Connection* later = connectionOf(target);
                if (!later)
                    return;
                later->splitting = false;
                if (!later->queued.isEmpty())
                    writeNow(target, std::exchange(later->queued, {}));
            });
        }
    }
    // Stuck crosspoints keep their value through any command, "All Off" included: the value is
    // saved before apply() and written back afterwards. Indices outside the crosspoint range are
    // ignored.
    std::vector<std::pair<std::size_t, bool>> stuck;
    for (const int k : m_faults.stuckCrosspoints)
        if (k >= 0 && k < CrosspointCount)
            stuck.emplace_back(static_cast<std::size_t>(k),
                               m_state.crosspoints[static_cast<std::size_t>(k)]);
    const DeviceState::LineKind kind =
        m_state.apply(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    for (const auto& [k, on] : stuck)
        m_state.crosspoints[k] = on;
    switch (kind) {
    case DeviceState::LineKind::Malformed:
        log(QStringLiteral("   malformed, not answered"), LogLevel::Problem);
        return;
    case DeviceState::LineKind::Unknown:
        log(QStringLiteral("   unknown command"), LogLevel::Problem);
        acknowledge(socket);
        return;
    case DeviceState::LineKind::Applied:
        acknowledge(socket);
        return;
    case DeviceState::LineKind::Status: {
        // With the silent fault, "status" is still counted but gets no report.
        if (m_faults.silentFromCommand > 0 && m_commandCount >= m_faults.silentFromCommand)
            return;
        // reportText replaces the generated report byte for byte.
        sendReport(socket, m_faults.reportText ? QByteArray::fromStdString(*m_faults.reportText)
                                               : QByteArray::fromStdString(m_state.statusReport()));
        return;
    }
    }
}

// reportPieces above 1 takes precedence over reportSplitDelayMs. A 100-byte report in 3 pieces
// splits at 0, 33 and 66, giving 33, 33 and 34 bytes. With reportSplitDelayMs 200 alone, half goes
// now and half 200 ms later. A report that is delayed but not split leaves whole after
// reportDelayMs.
void DeviceSimulator::sendReport(QTcpSocket* socket, QByteArray report) {
    if (m_faults.reportAnswerTwice)
        report += Ack;
    const bool split = m_faults.reportPieces > 1;
    const int pieces = split ? m_faults.reportPieces : (m_faults.reportSplitDelayMs > 0 ? 2 : 1);
    const int gapMs = split ? m_faults.reportPieceGapMs : m_faults.reportSplitDelayMs;
    const int delayMs = std::max(0, m_faults.reportDelayMs);
    Connection* connection = connectionOf(socket);
    // A report asked for while one is still on its way follows it whole.
    if (!connection || connection->splitting || (pieces < 2 && delayMs == 0) ||
        report.size() < pieces) {
        reply(socket, report);
        return;
    }
    QList<QByteArray> parts;
    const qsizetype size = report.size();
    for (qsizetype i = 0; i < pieces; ++i)
        parts << report.mid(i * size / pieces, (i + 1) * size / pieces - i * size / pieces);
    // Without a delay, the first piece goes through reply() at once, so joinReplies or an ongoing
    // report can still hold it.
    if (delayMs == 0)
        reply(socket, parts.takeFirst());
    // The device finishes the report before it answers anything after it.
    connection->splitting = true;
    sendPieces(socket, std::move(parts), delayMs > 0 ? delayMs : gapMs, gapMs);
}

// Pieces are written directly and skip joinReplies and trickling. The last piece clears splitting
// and leaves in one write with everything queued meanwhile; if the record is gone, the remaining
// pieces are dropped.
void DeviceSimulator::sendPieces(QPointer<QTcpSocket> socket, QList<QByteArray> pieces, int waitMs,
                                 int gapMs) {
    QTimer::singleShot(waitMs, Qt::PreciseTimer, this, [this, socket, pieces, gapMs]() mutable {
        Connection* later = connectionOf(socket);
        if (!later)
            return;
        QByteArray bytes = pieces.takeFirst();
        if (!pieces.isEmpty()) {
            writeNow(socket, bytes);
            sendPieces(socket, std::move(pieces), gapMs, gapMs);
            return;
        }
        later->splitting = false;
        writeNow(socket, bytes + std::exchange(later->queued, {}));
    });
}

// Order of precedence: a report in progress queues the bytes, then joinReplies holds one reply and
// writes it together with the next.
void DeviceSimulator::reply(QTcpSocket* socket, const QByteArray& bytes) {
    Connection* connection = connectionOf(socket);
    if (!connection)
        return; // a late answer to a link the device has closed
    if (connection->splitting) {
        connection->queued += bytes;
        return;
    }
    if (m_faults.joinReplies) {
        if (connection->held.isEmpty()) {
            connection->held = bytes;
            return;
        }
        const QByteArray joined = connection->held + bytes;
        connection->held.clear();
        writeNow(socket, joined);
        return;
    }
    writeNow(socket, bytes);
}

// Paired answers replace answerTwice: the first acknowledgement is held, and the second sends two
// OKs together. m_ackHeld belongs to the simulator, so the pairing runs across all connections.
void DeviceSimulator::acknowledge(QTcpSocket* socket) {
    if (m_faults.neverAcknowledge ||
        (m_faults.silentFromCommand > 0 && m_commandCount >= m_faults.silentFromCommand))
        return;
    QByteArray answer = m_faults.answerTwice ? Ack + Ack : Ack;
    if (m_faults.pairedAcknowledgements) {
        if (!m_ackHeld) {
            m_ackHeld = true;
            return;
        }
        m_ackHeld = false;
        answer = Ack + Ack;
    }
    const auto send = [this](QTcpSocket* target, const QByteArray& bytes) {
        if (m_faults.singleByteAcknowledgements)
            writeBytewise(target, bytes);
        else
            reply(target, bytes);
    };
    // A delayed answer skips answerPrefix and does not mark a second answer as owed.
    if (m_faults.acknowledgeDelayMs > 0) {
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(m_faults.acknowledgeDelayMs, this, [target, answer, send] {
            if (target)
                send(target, answer);
        });
        return;
    }
    // The answer follows the prefix 20 ms later, so the panel reads the prefix in a separate read.
    if (!m_faults.answerPrefix.empty()) {
        // Its own arrival: the stray text must reach the panel before the answer.
        writeNow(socket, QByteArray::fromStdString(m_faults.answerPrefix));
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(20, this, [target, answer, send] {
            if (target)
                send(target, answer);
        });
        return;
    }
    send(socket, answer);
    // The second answer is owed only on this immediate path, and it is sent when the next line
    // from the same link arrives.
    if (Connection* connection = connectionOf(socket); connection && m_faults.answerTwiceApart)
        connection->secondAnswerOwed = true;
}

void DeviceSimulator::writeNow(QTcpSocket* socket, const QByteArray& bytes) {
    // Only the first 80 bytes are logged; the whole buffer is written and flushed at once.
    log(QStringLiteral("-> %1").arg(printable(bytes.left(80))));
    socket->write(bytes);
    socket->flush();
}

// New bytes are appended to a trickle already running; a new trickle is started only when the
// queue was empty.
void DeviceSimulator::writeBytewise(QPointer<QTcpSocket> socket, QByteArray bytes) {
    // Answers trickle out in order, a few milliseconds a byte, so that every
    // byte arrives on its own and two answers never interleave.
    Connection* connection = connectionOf(socket);
    if (!connection)
        return;
    QByteArray& queued = connection->trickle;
    const bool draining = !queued.isEmpty();
    queued += bytes;
    if (!draining)
        trickleNext(socket);
}

// Writes one byte, then reschedules itself every 5 ms until the queue is empty or the connection
// record is gone.
void DeviceSimulator::trickleNext(QPointer<QTcpSocket> socket) {
    Connection* connection = connectionOf(socket);
    if (!connection)
        return;
    QByteArray& queued = connection->trickle;
    if (queued.isEmpty())
        return;
    socket->write(queued.left(1));
    socket->flush();
    queued.remove(0, 1);
    if (!queued.isEmpty())
        QTimer::singleShot(5, this, [this, socket] { trickleNext(socket); });
}

// Without a logger, log lines are discarded.
void DeviceSimulator::log(const QString& text, LogLevel level) {
    if (m_logger)
        m_logger(level, text);
}

} // namespace veskar::sim
