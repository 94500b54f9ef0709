#include "link/sock_main.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <sys/socket.h>

#include <cerrno>

namespace veskar {

SockMain::SockMain(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &SockMain::dataArrival);
    connect(&m_socket, &QTcpSocket::stateChanged, this, &SockMain::stateChanged);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_closing)
            Q_EMIT dropped();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                if (m_closing || m_socket.state() == QAbstractSocket::ConnectedState)
                    return;
                if (worthRetrying(error)) {
                    m_retry.start();
                    return; // the attempt goes on
                }
                m_attempting = false;
                Q_EMIT dropped();
            });
    // Commands are a few bytes each and must go out at once.
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_attempting = false;
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_attempting && m_socket.state() == QAbstractSocket::UnconnectedState)
            m_socket.connectToHost(m_host, m_port);
    });
}

bool SockMain::worthRetrying(QAbstractSocket::SocketError error) const {
    // Refused: the device is up and not listening yet. A name that does not
    // resolve or a port that is no port stays so; a link that was up is lost,
    // not retried.
    return m_attempting && (error == QAbstractSocket::ConnectionRefusedError ||
                            error == QAbstractSocket::NetworkError);
}

SockMain::~SockMain() {
    detach();
}

void SockMain::detach() {
    m_attempting = false;
    m_retry.stop();
    m_socket.disconnect(this);
    m_socket.abort();
}

void SockMain::close() {
    m_attempting = false;
    m_retry.stop();
    // abort(), not close(): close() during an attempt only marks a pending close.
    m_closing = true;
    m_socket.abort();
    m_closing = false;
}

void SockMain::setRemoteHost(const QString& host) {
    m_host = host;
}

void SockMain::setRemotePort(const QString& text) {
    bool ok = false;
    const ushort port = text.trimmed().toUShort(&ok);
    m_port = ok ? port : 0;
}

bool SockMain::isUsableHost(const QString& host) {
    if (QHostAddress address; address.setAddress(host))
        return true;
    // A name must look like one; anything else is refused before any lookup.
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return name.match(host).hasMatch();
}

void SockMain::connectToRemote() {
    if (m_port == 0 || !isUsableHost(m_host))
        return;
    m_attempting = true;
    m_retry.stop();
    m_socket.connectToHost(m_host, m_port);
}

SockMain::State SockMain::state() const {
    switch (m_socket.state()) {
    case QAbstractSocket::HostLookupState:
        return ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        return Connected;
    case QAbstractSocket::ClosingState:
        return Closing;
    default:
        return Closed;
    }
}

bool SockMain::send(std::string_view text) {
    // write() while connecting would buffer the text and report success.
    if (state() != Connected)
        return false;
    // Straight onto the socket while nothing waits in Qt's buffer. Through
    // QTcpSocket each command switched its write notifier on and off: two
    // wake-ups of the event loop and a turn of it a command, which cost a
    // full load of 627 round trips about as much as the round trips.
    if (m_socket.bytesToWrite() == 0) {
        const auto fd = static_cast<int>(m_socket.socketDescriptor());
        ssize_t sent = -1;
        do {
            sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent > 0)
            text.remove_prefix(static_cast<std::size_t>(sent));
        if (text.empty())
            return true;
        // The rest, or all of it when the socket refused it, goes Qt's way,
        // in order; Qt then tells a broken connection as it always has.
    }
    const auto size = static_cast<qint64>(text.size());
    return m_socket.write(text.data(), size) == size;
}

std::string SockMain::receive() {
    const QByteArray bytes = m_socket.readAll();
    return bytes.toStdString();
}

} // namespace veskar
