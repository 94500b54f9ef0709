#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <string>
#include <string_view>

namespace veskar {

// The panel's one TCP client. Its state numbers are fixed: 7 is connected.
class SockMain : public QObject {
    Q_OBJECT
public:
    enum State {
        Closed = 0,
        ResolvingHost = 4,
        Connecting = 6,
        Connected = 7,
        Closing = 8,
    };

    explicit SockMain(QObject* parent = nullptr);
    ~SockMain() override;

    // Ends the connection or the attempt at once; harmless when nothing is open.
    void close();
    void setRemoteHost(const QString& host);
    // Read as a whole number; a text that is no port leaves the port unusable.
    void setRemotePort(const QString& text);
    // Starts an attempt and returns at once. A host or port that cannot be
    // used starts nothing: the link simply never comes up. An attempt the
    // device turns away (a device restarting, not listening yet) is made
    // again every RetryMs until it connects or close() ends it, so a device
    // back within the caller's wait is reached; between tries state() is
    // Closed.
    void connectToRemote();
    static constexpr int RetryMs = 100;
    State state() const;
    // Queues the text, one byte per character. False on a link that is not connected.
    bool send(std::string_view text);
    // Everything received and not yet taken.
    std::string receive();

    // Stops all notifications; the owner calls it before it goes away.
    void detach();

    static bool isUsableHost(const QString& host);

Q_SIGNALS:
    void dataArrival();
    // The peer closed the connection, or an error ended it or the attempt (a
    // refusal that is tried again ends nothing); never raised by close().
    void dropped();
    // state() may answer otherwise now.
    void stateChanged();

private:
    // The attempt failed before the link came up, in a way a device that is
    // back soon cures.
    bool worthRetrying(QAbstractSocket::SocketError error) const;

    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    bool m_closing = false;
    // connectToRemote() was called and neither a link nor close() followed.
    bool m_attempting = false;
    QTimer m_retry;
};

} // namespace veskar
