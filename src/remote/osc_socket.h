#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace veskar::remote {

// A UDP peer: an IPv4 address and port, in host order.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // "127.0.0.1:5000"
    std::string text() const;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// The UDP socket remote control listens on, read from the Qt event loop.
// liblo's own server binds every interface whatever is asked, so the socket
// is the panel's and liblo only reads and writes the messages.
class OscSocket : public QObject {
    Q_OBJECT
public:
    // Room for a controller's burst while the window is busy drawing.
    static constexpr int ReceiveBuffer = 4 * 1024 * 1024;
    // Datagrams read per wake before the window gets a turn again.
    static constexpr int ReadsPerWake = 4096;

    explicit OscSocket(QObject* parent = nullptr);
    ~OscSocket() override;

    // Listens on `address` ("127.0.0.1", or "0.0.0.0" for every network) and
    // `port` (0 takes a free one). Empty when listening, else why not.
    std::string open(const std::string& address, std::uint16_t port);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The port it listens on.
    std::uint16_t port() const { return m_port; }
    // Whether a datagram from `from` could have been sent by this socket
    // itself: its own port, on this computer.
    bool isOwn(const Endpoint& from) const;
    bool sendTo(const Endpoint& to, const std::vector<char>& bytes);

    // Each datagram that arrives, in order.
    std::function<void(const char* data, std::size_t size, const Endpoint& from)> onDatagram;
    // A datagram sent to `to` was refused there (an ICMP port unreachable).
    std::function<void(const Endpoint& to)> onRefused;

private:
    void readPending();
    // Reads the refusals the system queued for datagrams sent.
    void readRefusals();

    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::uint32_t m_bound = 0;
    std::vector<std::uint32_t> m_local; // this computer's addresses, when bound to all
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Cleared when the socket closes: a handler may have closed it.
    std::shared_ptr<bool> m_alive;
    std::vector<char> m_buffer;
};

} // namespace veskar::remote
