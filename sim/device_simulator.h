#pragma once

#include "sim/device_state.h"

#include <QHostAddress>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskar::sim {

// Ways the simulated device can misbehave, for tests of the panel.
struct Faults {
    bool neverAcknowledge = false;
    int acknowledgeDelayMs = 0;
    int acceptAfterMs = 0;      // connections wait this long to be taken; read by listen()
    int closeAfterCommands = 0; // drop the link on the Nth command line (0: never)
    bool singleByteAcknowledgements = false;
    bool pairedAcknowledgements = false;   // hold one answer back and send it with the next
    std::string answerPrefix;              // sent on its own before each answer (a stray line end)
    std::optional<std::string> reportText; // sent instead of the real report
    bool joinReplies = false;   // hold each reply (answer or report) back and send it with the next
    int reportSplitDelayMs = 0; // send a report in two pieces, the second this much later
    int reportDelayMs = 0;      // send a report this long after "status"
    int reportPieces = 0;       // send a report in this many pieces (0 or 1: whole)
    int reportPieceGapMs = 150; // between them
    bool answerTwice = false;   // every answer is "OK" CR LF twice, in one piece
    // Every answer twice, the second on its own when the next line comes,
    // before that line's reply.
    bool answerTwiceApart = false;
    bool reportAnswerTwice = false; // a report's closing "OK" twice
    int silentFromCommand = 0; // apply but never answer from the Nth command line on (0: never)
    // Restarts this long after it starts listening, and again as long after
    // each restart (0: never); read by listen().
    int restartAfterMs = 0;
    int restartDownMs = 1000; // how long each of those restarts keeps it away
    // Crosspoints (0..575) a command answers "OK" for and leaves as they
    // are, as a relay that no longer switches.
    std::vector<int> stuckCrosspoints;
};

// What a log line is about: the traffic itself, or a line the device would
// not take, which is always worth showing.
enum class LogLevel { Traffic, Problem };

// A device on a TCP port: keeps 576 crosspoints and 48 gains, applies what the
// panel sends and answers as the device does.
class DeviceSimulator : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLineBytes = 256;

    explicit DeviceSimulator(QObject* parent = nullptr);
    ~DeviceSimulator() override;

    // A device with these faults listening on a loopback address (127.0.0.1,
    // or 127.0.0.2 for a second device on the same port), on a free port;
    // nothing when it cannot listen, or at once for any other address.
    static std::unique_ptr<DeviceSimulator>
    onLoopback(const Faults& faults = {},
               const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
               quint16 port = 0);

    // Port 0 picks a free one.
    bool listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost),
                quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }

    void setFaults(const Faults& faults);
    const Faults& faults() const { return m_faults; }
    DeviceState& state() { return m_state; }

    // Every command line received, without its CR LF, across all connections.
    const QStringList& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    int commandsReceived() const { return m_commandCount; }
    int openConnections() const;
    void dropConnections();
    // The device switched off: it listens no more and its links drop;
    // listen() on the same port switches it on again.
    void stop();
    // The device closes every link itself, as on an idle timeout: the panel
    // reads the end of the stream, not a reset. Nothing it still owed is sent.
    void closeConnections();
    // The device restarts: it closes every link itself, idle or not (the
    // panel sees the close, not a reset), refuses connections for `downMs`,
    // then listens again on the same address and port with the state it
    // starts with and no link.
    void restart(int downMs);
    bool restarting() const { return m_restartTimer.isActive(); }

    using Logger = std::function<void(LogLevel, const QString&)>;
    void setLogger(Logger logger) { m_logger = std::move(logger); }

Q_SIGNALS:
    void lineReceived(const QString& line);
    // Listening again after a restart, with a fresh state.
    void restarted();

private:
    void takeConnections();
    void readFrom(QTcpSocket* socket);
    void handleLine(QTcpSocket* socket, const QByteArray& line);
    void acknowledge(QTcpSocket* socket);
    void sendReport(QTcpSocket* socket, QByteArray report);
    // Sends the first piece `waitMs` from now and each next one a gap later;
    // what the device answers meanwhile follows the last.
    void sendPieces(QPointer<QTcpSocket> socket, QList<QByteArray> pieces, int waitMs, int gapMs);
    // Every reply goes out here; a held one goes with it.
    void reply(QTcpSocket* socket, const QByteArray& bytes);
    void writeNow(QTcpSocket* socket, const QByteArray& bytes);
    void writeBytewise(QPointer<QTcpSocket> socket, QByteArray bytes);
    void trickleNext(QPointer<QTcpSocket> socket);
    void log(const QString& text, LogLevel level = LogLevel::Traffic);
    void holdAcceptQueue();
    void releaseAcceptQueue();
    void dropQueueFiller();
    void comeBack();

    QTcpServer m_server;
    Faults m_faults;
    DeviceState m_state;
    QStringList m_received;
    int m_commandCount = 0;
    bool m_ackHeld = false;
    // What the device keeps for each open connection.
    struct Connection {
        QByteArray pending;      // received, not yet a whole line
        bool discarding = false; // the rest of an over-long line is dropped
        QByteArray trickle;      // bytes still to go out one at a time
        QByteArray held;         // a reply waiting to go out with the next one
        bool splitting = false;  // the rest of a report is still to come
        QByteArray queued;       // replies that follow it, in order
        bool secondAnswerOwed = false;
    };
    std::map<QTcpSocket*, Connection> m_connections;
    // Nothing for a socket that is gone (or null).
    Connection* connectionOf(QTcpSocket* socket);
    QTcpSocket* m_queueFiller = nullptr;
    quint16 m_fillerPort = 0;
    QTimer m_acceptTimer;
    // Where it listens, to listen there again after a restart.
    QHostAddress m_address;
    quint16 m_listenPort = 0;
    QTimer m_restartTimer; // the restart's time away
    QTimer m_nextRestart;  // Faults::restartAfterMs
    Logger m_logger;
};

} // namespace veskar::sim

Q_DECLARE_METATYPE(veskar::sim::Faults)
