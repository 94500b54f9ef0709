/*
 * Owns a non-blocking IPv4 UDP socket that a QSocketNotifier watches from the Qt event loop. open
 * binds the socket, readPending hands each waiting datagram to onDatagram, and readRefusals turns
 * ICMP port-unreachable errors from the socket's error queue into onRefused. A callback may close
 * the socket while a read loop runs. close clears the shared m_alive flag, and each loop holds its
 * own copy of that flag and stops once it is cleared. isOwn lets the caller ignore datagrams that
 * claim to come from this socket's own port on this computer.
 */
#include "remote/osc_socket.h"

#include <QSocketNotifier>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veskar::remote {

std::string Endpoint::text() const {
    in_addr a{};
    a.s_addr = htonl(address);
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, host, sizeof host);
    return std::string(host) + ':' + std::to_string(port);
}

OscSocket::OscSocket(QObject* parent) : QObject(parent) {}

OscSocket::~OscSocket() {
    close();
}

// Closes any earlier socket first; on any failure below, the object stays closed with m_fd at -1.
std::string OscSocket::open(const std::string& address, std::uint16_t port) {
    close();
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1)
        return "not an address: " + address;
    // Non-blocking, so the read loops can run until EAGAIN without stalling the event loop.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::strerror(errno);
    // The system may grant less; what it grants is enough for ordinary use.
    const int wanted = ReceiveBuffer;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    // A subscriber that has gone away is told by the ICMP refusal of its
    // port, which an unconnected socket hears only this way.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return why;
    }
    // getsockname reports the port the system actually chose, which is needed when port 0 was
    // asked.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_fd = fd;
    m_port = ntohs(bound.sin_port);
    m_bound = ntohl(at.sin_addr.s_addr);
    m_local.clear();
    // When bound to every interface, the interface addresses are collected so isOwn can recognise
    // a datagram from any of them.
    if (m_bound == INADDR_ANY) {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) == 0) {
            for (const ifaddrs* i = list; i; i = i->ifa_next)
                if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
                    m_local.push_back(
                        ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
            ::freeifaddrs(list);
        }
    }
    // Room for the largest datagram UDP can carry.
    m_buffer.resize(65536);
    // A fresh flag for each opening; the flag of the previous opening was set false by close.
    m_alive = std::make_shared<bool>(true);
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &OscSocket::readPending);
    return {};
}

bool OscSocket::isOwn(const Endpoint& from) const {
    if (m_fd < 0 || from.port != m_port)
        return false;
    if ((from.address >> 24) == 127 || from.address == m_bound)
        return true;
    return std::find(m_local.begin(), m_local.end(), from.address) != m_local.end();
}

// The flag is cleared before anything is released, so every loop holding a copy sees it. The
// notifier goes before the descriptor, so Qt stops watching the descriptor before it is closed.
void OscSocket::close() {
    if (m_alive)
        *m_alive = false;
    m_alive.reset();
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

// Returns false when the socket is closed or the bytes are empty. true only means the system
// accepted the datagram, and MSG_DONTWAIT makes a full send buffer fail at once.
bool OscSocket::sendTo(const Endpoint& to, const std::vector<char>& bytes) {
    if (m_fd < 0 || bytes.empty())
        return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(to.port);
    at.sin_addr.s_addr = htonl(to.address);
    return ::sendto(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(&at), sizeof at) >= 0;
}

void OscSocket::readPending() {
    // Every datagram waiting is read now: one per wake would let a burst
    // overflow the socket's buffer. A handler never waits (a command starts
    // its procedure and returns), so the notifier stays on and the next
    // datagram is read as it comes, whatever procedure runs.
    const std::shared_ptr<bool> alive = m_alive;
    for (int n = 0; n < ReadsPerWake; ++n) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        // EINTR retries and EAGAIN ends the wake. Any other error is taken to be a queued refusal,
        // so the error queue is read and the loop goes on.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            // A refusal of a datagram sent earlier: read what was refused.
            readRefusals();
            if (!*alive)
                return;
            continue;
        }
        if (onDatagram)
            onDatagram(m_buffer.data(), static_cast<std::size_t>(got),
                       {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)});
        if (!*alive)
            return;
    }
    // Read again once the loop ends, so refusals queued during this wake are also handed on.
    readRefusals();
}

// Each recvmsg with MSG_ERRQUEUE takes one queued error, and msg_name holds the destination of the
// datagram that was refused. Only the control data is used.
void OscSocket::readRefusals() {
    const std::shared_ptr<bool> alive = m_alive;
    for (int n = 0; n < ReadsPerWake; ++n) {
        char data[64];
        char control[512];
        sockaddr_in to{};
        iovec io{data, sizeof data};
        msghdr header{};
        header.msg_name = &to;
        header.msg_namelen = sizeof to;
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        if (::recvmsg(m_fd, &header, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return;
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error{};
            // Copied out because CMSG_DATA may not be aligned for sock_extended_err.
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            // Only ICMP port-unreachable refusals are passed on; other queued errors are read and
            // dropped.
            if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_errno == ECONNREFUSED &&
                onRefused) {
                onRefused({ntohl(to.sin_addr.s_addr), ntohs(to.sin_port)});
                if (!*alive)
                    return;
            }
        }
    }
}

} // namespace veskar::remote
