#pragma once

#include "protocol/matrix_setting.h"
#include "remote/osc_message.h"
#include "remote/osc_socket.h"
#include "remote/remote_target.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskar::remote {

// Remote control over OSC: the socket, the subscribers, and each message
// checked and carried out on the target, or answered with the reason it was not.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint16_t DefaultPort = 9024;
    static constexpr const char* ThisComputer = "127.0.0.1";
    static constexpr const char* AllNetworks = "0.0.0.0";
    // A subscriber past this many is refused: each one costs a datagram per change.
    static constexpr std::size_t SubscriberLimit = 16;

    explicit RemoteControl(RemoteTarget& target, QObject* parent = nullptr);

    // Empty when listening, else why not. A running server is stopped first.
    std::string start(const std::string& address, std::uint16_t port);
    void stop();
    bool listening() const { return m_socket.isOpen(); }
    std::uint16_t port() const { return m_socket.port(); }
    const std::string& address() const { return m_address; }
    const std::vector<Endpoint>& subscribers() const { return m_subscribers; }

    // One datagram from a controller: the socket's road, which the fuzzer
    // and the benchmark take as well.
    void handleDatagram(const char* data, std::size_t size, const Endpoint& from);

    // Feedback to every subscriber.
    void tellChange(const MatrixSetting& before, const MatrixSetting& after);
    // Only a change is told; a new subscriber hears the state at once.
    void tellConnected(bool connected);
    void tellScene(const std::string& name);

private:
    void send(const Endpoint& to, const OscMessage& message);
    void broadcast(const OscMessage& message);
    void refuse(const Endpoint& to, const std::string& address, const std::string& why);

    RemoteTarget& m_target;
    OscSocket m_socket;
    std::string m_address;
    std::vector<Endpoint> m_subscribers;
    std::optional<bool> m_toldConnected;
};

} // namespace veskar::remote
