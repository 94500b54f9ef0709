#pragma once

#include "remote/osc_codec.h"
#include "remote/osc_message.h"
#include "support/osc_words.h"

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace veskar::test {

// A controller that hears back: its own socket on 127.0.0.1, read while the
// test waits.
class OscController {
public:
    OscController() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        socklen_t length = sizeof at;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &length);
        m_port = ntohs(at.sin_port);
    }
    ~OscController() { close(); }
    OscController(const OscController&) = delete;
    OscController& operator=(const OscController&) = delete;

    // Gone: its port refuses what is sent to it.
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    remote::Endpoint endpoint() const { return {INADDR_LOOPBACK, m_port}; }
    // "127.0.0.1:PORT", as the log names it.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    void send(quint16 port, const remote::OscMessage& message) const {
        sendBytes(port, remote::encodeOsc(message));
    }
    // The address and its arguments in oscArguments() words.
    void send(quint16 port, const QString& address, const QString& args = {}) const {
        send(port, {address.toStdString(), oscArguments(args)});
    }
    void sendBytes(quint16 port, const std::vector<char>& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // Every message waiting, decoded, and not kept.
    std::vector<remote::OscMessage> received() const {
        std::vector<remote::OscMessage> out;
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::recv(m_fd, buffer, sizeof buffer, 0)) >= 0)
            if (auto m = remote::decodeOsc(buffer, static_cast<std::size_t>(got)).message)
                out.push_back(*m);
        return out;
    }

    // Everything heard since forget(), oldest first: a QTRY reads it twice.
    const std::vector<remote::OscMessage>& heard() {
        for (remote::OscMessage& m : received())
            m_heard.push_back(std::move(m));
        return m_heard;
    }
    bool hasHeard(const remote::OscMessage& message) {
        const auto& all = heard();
        return std::find(all.begin(), all.end(), message) != all.end();
    }
    // What has come so far, read or not, is forgotten.
    void forget() {
        heard();
        m_heard.clear();
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::vector<remote::OscMessage> m_heard;
};

} // namespace veskar::test
