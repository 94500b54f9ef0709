#include "link/sock_main.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace veskar {

SockMain::SockMain(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &SockMain::dataArrival);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_closing)
            Q_EMIT dropped();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!m_closing && m_socket.state() != QAbstractSocket::ConnectedState)
            Q_EMIT dropped();
    });
    // Commands are a few bytes each and must go out at once.
    connect(&m_socket, &QTcpSocket::connected, this,
            [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

SockMain::~SockMain() {
    detach();
}

void SockMain::detach() {
    m_socket.disconnect(this);
    m_socket.abort();
}

void SockMain::close() {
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
    const auto size = static_cast<qint64>(text.size());
    return m_socket.write(text.data(), size) == size;
}

std::string SockMain::receive() {
    const QByteArray bytes = m_socket.readAll();
    return bytes.toStdString();
}

} // namespace veskar
