#include "ctl/ctl_client.h"

#include "protocol/commands.h"

#include <QDeadlineTimer>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace veskar::ctl {

QString CtlClient::shown(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

namespace {
int remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// poll() for one socket until it is ready, the deadline passes (0) or it
// fails (-1); a signal does not cut the wait short.
int pollOne(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd wanted{fd, events, 0};
        const int ready = ::poll(&wanted, 1, remaining(deadline));
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}
} // namespace

bool CtlClient::connectTo(const QString& host, quint16 port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_IDN;
    addrinfo* found = nullptr;
    const QByteArray name = host.toLocal8Bit();
    const std::string service = std::to_string(port);
    if (const int looked = ::getaddrinfo(name.constData(), service.c_str(), &hints, &found)) {
        m_error = QStringLiteral("cannot connect to %1:%2: %3")
                      .arg(host)
                      .arg(port)
                      .arg(QString::fromLocal8Bit(::gai_strerror(looked)));
        return false;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    const QDeadlineTimer deadline(ConnectWaitMs);
    int failure = ECONNREFUSED;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     address->ai_protocol);
        if (fd < 0) {
            failure = errno;
            continue;
        }
        if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) {
            failure = errno;
            ::close(fd);
            continue;
        }
        const int ready = pollOne(fd, POLLOUT, deadline);
        int error = ready < 0 ? errno : 0;
        socklen_t size = sizeof error;
        if (ready > 0)
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (ready > 0 && error == 0) {
            // One short command at a time, each waiting for its answer:
            // nothing is gained by holding a line back.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            m_fd = fd;
            m_gone = false;
            return true;
        }
        ::close(fd);
        if (ready == 0) {
            m_error = QStringLiteral("no connection to %1:%2 within %3 s")
                          .arg(host)
                          .arg(port)
                          .arg(ConnectWaitMs / 1000);
            return false;
        }
        failure = error;
    }
    m_error = QStringLiteral("cannot connect to %1:%2: %3")
                  .arg(host)
                  .arg(port)
                  .arg(QString::fromLocal8Bit(std::strerror(failure)));
    return false;
}

bool CtlClient::open(const QString& host, quint16 port) {
    close();
    return connectTo(host, port) && command(AckOnCommand);
}

bool CtlClient::readSome(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    if (m_fd < 0 || m_gone)
        return false;
    const int ready = pollOne(m_fd, POLLIN, deadline);
    if (ready == 0)
        return true;
    char bytes[4096];
    const ssize_t got = ready < 0 ? -1 : ::recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got > 0) {
        m_read.append(bytes, static_cast<std::size_t>(got));
        return true;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return true;
    m_gone = true;
    return false;
}

void CtlClient::drain() {
    // What is waiting now, no more: a device that never stops sending must
    // not hold the client here.
    for (int reads = 0; reads < 16 && m_fd >= 0 && !m_gone; ++reads) {
        m_read.clear();
        if (!readSome(0) || m_read.empty())
            break;
    }
    m_read.clear();
}

bool CtlClient::write(std::string_view line) {
    // Whatever came before this command (a second answer to the last one)
    // answers nothing of it.
    drain();
    m_reply.clear();
    const QDeadlineTimer deadline(AnswerWaitMs);
    while (!line.empty() && m_fd >= 0 && !m_gone) {
        const ssize_t sent = ::send(m_fd, line.data(), line.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            line.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                   pollOne(m_fd, POLLOUT, deadline) > 0) {
            continue;
        } else {
            m_gone = true;
        }
    }
    if (m_fd < 0 || m_gone) {
        m_error = QStringLiteral("the device dropped the connection");
        return false;
    }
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
    while (!deadline.hasExpired() && readSome(remaining(deadline)))
        m_read.clear();
    if (got)
        return m_report;
    if (m_error.isEmpty())
        m_error =
            QStringLiteral("the device sent no status report within %1 s").arg(milliseconds / 1000);
    return std::nullopt;
}

bool CtlClient::waitFor(Want want, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    bool heldAnswer = false;
    for (;;) {
        std::string bytes;
        bytes.swap(m_read);
        // The first reply is this command's: the device answers in order and
        // nothing else is owed.
        for (Reply& reply : m_reply.append(bytes)) {
            switch (reply.kind) {
            case Reply::Kind::Overflow:
                m_error = QStringLiteral("the device sent too much without an answer");
                return false;
            case Reply::Kind::Report:
                if (want == Want::Report)
                    m_report = std::move(reply.text);
                return true;
            case Reply::Kind::Answer:
                // Where a report is owed, a bare "OK" is most often the last
                // command's second answer, late: the report may still come.
                // A second one, or none before the deadline, says it will not.
                if (want == Want::Report && !std::exchange(heldAnswer, true))
                    continue;
                [[fallthrough]];
            case Reply::Kind::NotReport:
                if (want == Want::Answer)
                    return true;
                m_error = QStringLiteral("the device answered \"status\" without a status report");
                return false;
            }
        }
        if (m_fd < 0 || m_gone) {
            m_error = QStringLiteral("the device dropped the connection");
            return false;
        }
        if (deadline.hasExpired()) {
            if (heldAnswer)
                m_error = QStringLiteral("the device answered \"status\" without a status report");
            return false;
        }
        readSome(remaining(deadline));
    }
}

void CtlClient::close() {
    if (m_fd < 0)
        return;
    // Unread bytes at close would reset the connection rather than end it.
    drain();
    ::close(m_fd);
    m_fd = -1;
    m_gone = true;
}

} // namespace veskar::ctl
