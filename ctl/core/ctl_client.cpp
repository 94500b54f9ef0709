#include "ctl/core/ctl_client.h"

#include "ctl/core/ctl_protection.h"
#include "protocol/commands.h"
#include "protocol/control_id.h"
#include "protocol/report_setting.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

namespace veskar::ctl {

std::string CtlClient::shown(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return std::string(line);
}

namespace {

// A moment a wait ends at, on the monotonic clock.
class Deadline {
public:
    explicit Deadline(int milliseconds)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}
    // Rounded up: a wait cut short by less than a millisecond would spin.
    int remaining() const {
        const std::int64_t left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      m_end - std::chrono::steady_clock::now())
                                      .count();
        return static_cast<int>(std::max<std::int64_t>(0, (left + 999999) / 1000000));
    }
    bool hasExpired() const { return std::chrono::steady_clock::now() >= m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

// poll() for one socket until it is ready, the deadline passes (0) or it
// fails (-1); a signal does not cut the wait short.
int pollOne(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd wanted{fd, events, 0};
        const int ready = ::poll(&wanted, 1, deadline.remaining());
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}
} // namespace

bool CtlClient::connectTo(const DeviceIdentity& device) {
    // The address the device is known by, never the name again: a second
    // lookup could lead to another device than its protections were read for.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const std::string where = device.where();
    const std::string service = std::to_string(device.port);
    if (const int looked = ::getaddrinfo(device.address.c_str(), service.c_str(), &hints, &found)) {
        m_error = "cannot connect to " + where + ": " + ::gai_strerror(looked);
        return false;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    const Deadline deadline(ConnectWaitMs);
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
            m_error = "no connection to " + where + " within " +
                      std::to_string(ConnectWaitMs / 1000) + " s";
            return false;
        }
        failure = error;
    }
    m_error = "cannot connect to " + where + ": " + std::strerror(failure);
    return false;
}

bool CtlClient::open(const DeviceIdentity& device) {
    close();
    m_known.reset();
    m_strays = false;
    return connectTo(device) && command(AckOnCommand);
}

void CtlClient::read(const std::string& report) {
    m_known = settingOfReport(ParseStatusReport(report), m_known.value_or(MatrixSetting{}));
}

void CtlClient::answered(std::string_view line) {
    if (!m_known)
        return;
    const CommandEffect effect = effectOf(line);
    if (effect.kind == CommandEffect::Kind::Control)
        valueIn(*m_known, *ControlId::fromItem(effect.item)) = effect.value;
    else if (effect.kind == CommandEffect::Kind::AllRoutes)
        m_known->crosspoints.fill(0);
    else if (effect.kind == CommandEffect::Kind::AllGains)
        m_known->gains.fill(NeutralGainEntry);
}

bool CtlClient::readSome(int milliseconds) {
    const Deadline deadline(milliseconds);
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

std::int64_t CtlClient::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CtlClient::write(std::string_view line, ReplyWatchdog::Owed owed) {
    // Whatever came before this command (a second answer to the last one)
    // answers nothing of it: taken for this command's answer, it would say
    // a command was answered that never was. One look without waiting (a
    // peek, one system call) before each command; the drain's read and poll
    // only once something came, or the settler held a reply nobody owed.
    if (!m_strays && m_fd >= 0 && !m_gone) {
        char probe = 0;
        const ssize_t waiting = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (waiting >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            m_strays = true;
    }
    if (m_strays)
        drain();
    m_reply.clear();
    m_settler.reset();
    const Deadline deadline(AnswerWaitMs);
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
        m_error = "the device dropped the connection";
        return false;
    }
    if (owed == ReplyWatchdog::Owed::Report)
        m_settler.statusSent(nowMs());
    else
        m_settler.sent(nowMs());
    return true;
}

bool CtlClient::command(std::string_view line) {
    m_refused = false;
    // Whatever the routing of an input is not known for may feed a
    // protected output.
    const CommandEffect effect = effectOf(line);
    if (!m_known && m_gate.outputs().any() && effect.kind == CommandEffect::Kind::Control &&
        ControlId::fromItem(effect.item)->kind == ControlId::Kind::InputGain) {
        m_refused = true;
        m_error = "an input gain before the routing was read: nothing sent";
        return false;
    }
    if (const auto refusal = m_gate.check(line, m_known.value_or(MatrixSetting{}))) {
        m_refused = true;
        m_error = refusalText(*refusal);
        return false;
    }
    if (!write(line, ReplyWatchdog::Owed::Answer))
        return false;
    if (waitFor(Want::Answer)) {
        answered(line);
        return true;
    }
    if (m_error.empty())
        m_error = "the device did not answer \"" + shown(line) + "\" within 1 s";
    return false;
}

namespace {
std::string noReport() {
    return "the device sent no status report: nothing came for " +
           std::to_string(CtlClient::ReportSilenceMs / 1000) + " s";
}
} // namespace

std::optional<std::string> CtlClient::status() {
    if (!write(StatusCommand, ReplyWatchdog::Owed::Report))
        return std::nullopt;
    if (waitFor(Want::Report)) {
        read(m_report);
        return m_report;
    }
    if (m_error.empty())
        m_error = noReport();
    return std::nullopt;
}

std::optional<std::string> CtlClient::statusAfterPause(int milliseconds) {
    if (!write(StatusCommand, ReplyWatchdog::Owed::Report))
        return std::nullopt;
    Deadline deadline(milliseconds);
    const bool got = waitFor(Want::Report);
    // The pause is kept whole even when the report comes early: the device
    // settles after a load before anything else is sent.
    while (got && !deadline.hasExpired() && readSome(deadline.remaining()))
        m_read.clear();
    if (got) {
        read(m_report);
        return m_report;
    }
    if (m_error.empty())
        m_error = noReport();
    return std::nullopt;
}

bool CtlClient::settledAs(Settlement& settlement, Want want) {
    switch (settlement.kind) {
    case Settlement::Kind::Overflow:
        m_error = "the device sent too much without an answer";
        return false;
    case Settlement::Kind::Lost:
        return false;
    case Settlement::Kind::Reported:
        m_report = std::move(settlement.reply.text);
        return true;
    case Settlement::Kind::Answered:
    case Settlement::Kind::NoReport:
        break;
    }
    if (want == Want::Answer)
        return true;
    m_error = "the device answered \"status\" without a status report";
    return false;
}

bool CtlClient::waitFor(Want want) {
    for (;;) {
        std::string bytes;
        bytes.swap(m_read);
        m_settler.arrived(bytes, nowMs());
        // The first thing settled is this command's: the device answers in
        // order and nothing else is owed. A bare "OK" where the report is due
        // is held, as the panel holds it.
        if (auto settlement = m_settler.next(nowMs())) {
            noteStrays();
            return settledAs(*settlement, want);
        }
        if (m_fd < 0 || m_gone) {
            m_error = "the device dropped the connection";
            return false;
        }
        if (auto settlement = m_settler.expire(nowMs())) {
            noteStrays();
            return settledAs(*settlement, want);
        }
        const auto end = m_settler.deadline();
        readSome(end ? static_cast<int>(std::max<std::int64_t>(0, *end - nowMs())) : 0);
    }
}

void CtlClient::noteStrays() {
    // More than the settled reply came: a second answer, or the start of
    // something nobody asked for.
    if (m_settler.holdsReplies() || !m_reply.empty() || !m_read.empty())
        m_strays = true;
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
