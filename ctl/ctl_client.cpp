#include "ctl/ctl_client.h"

#include "protocol/commands.h"

#include <QDeadlineTimer>

namespace veskar::ctl {

QString CtlClient::shown(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

bool CtlClient::open(const QString& host, quint16 port) {
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(ConnectWaitMs)) {
        m_error = m_socket.error() == QAbstractSocket::SocketTimeoutError
                      ? QStringLiteral("no connection to %1:%2 within %3 s")
                            .arg(host)
                            .arg(port)
                            .arg(ConnectWaitMs / 1000)
                      : QStringLiteral("cannot connect to %1:%2: %3")
                            .arg(host)
                            .arg(port)
                            .arg(m_socket.errorString());
        return false;
    }
    return command(AckOnCommand);
}

bool CtlClient::write(std::string_view line) {
    // Whatever came before this command (a second answer to the last one)
    // answers nothing of it.
    m_socket.readAll();
    m_reply.clear();
    const auto size = static_cast<qint64>(line.size());
    if (m_socket.state() != QAbstractSocket::ConnectedState ||
        m_socket.write(line.data(), size) != size) {
        m_error = QStringLiteral("the device dropped the connection");
        return false;
    }
    // Out now rather than on the wait's first wake-up: one poll less a command.
    m_socket.flush();
    return true;
}

bool CtlClient::command(std::string_view line) {
    if (!write(line))
        return false;
    if (waitFor(Want::Answer, AnswerWaitMs))
        return true;
    if (m_error.isEmpty())
        m_error = QStringLiteral("the device did not answer \"%1\" within 1 s").arg(shown(line));
    return false;
}

std::optional<std::string> CtlClient::status() {
    if (!write(StatusCommand))
        return std::nullopt;
    if (waitFor(Want::Report, AnswerWaitMs))
        return m_report;
    if (m_error.isEmpty())
        m_error = QStringLiteral("the device sent no status report within 1 s");
    return std::nullopt;
}

std::optional<std::string> CtlClient::statusAfterPause(int milliseconds) {
    if (!write(StatusCommand))
        return std::nullopt;
    QDeadlineTimer deadline(milliseconds);
    const bool got = waitFor(Want::Report, milliseconds);
    // The pause is kept whole even when the report comes early: the device
    // settles after a load before anything else is sent.
    while (!deadline.hasExpired() && m_socket.state() == QAbstractSocket::ConnectedState) {
        if (m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            m_socket.readAll();
    }
    if (got)
        return m_report;
    if (m_error.isEmpty())
        m_error =
            QStringLiteral("the device sent no status report within %1 s").arg(milliseconds / 1000);
    return std::nullopt;
}

bool CtlClient::waitFor(Want want, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    for (;;) {
        const QByteArray bytes = m_socket.readAll();
        // The first reply is this command's: the device answers in order and
        // nothing else is owed.
        for (Reply& reply : m_reply.append(
                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
            switch (reply.kind) {
            case Reply::Kind::Overflow:
                m_error = QStringLiteral("the device sent too much without an answer");
                return false;
            case Reply::Kind::Report:
                if (want == Want::Report)
                    m_report = std::move(reply.text);
                return true;
            case Reply::Kind::Answer:
            case Reply::Kind::NotReport:
                if (want == Want::Answer)
                    return true;
                m_error = QStringLiteral("the device answered \"status\" without a status report");
                return false;
            }
        }
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            m_error = QStringLiteral("the device dropped the connection");
            return false;
        }
        if (deadline.hasExpired())
            return false;
        if (!m_socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            m_socket.state() != QAbstractSocket::ConnectedState) {
            m_error = QStringLiteral("the device dropped the connection");
            return false;
        }
    }
}

void CtlClient::close() {
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(AnswerWaitMs);
}

} // namespace veskar::ctl
