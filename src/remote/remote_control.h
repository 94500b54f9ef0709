#pragma once

#include "protocol/matrix_setting.h"
#include "remote/answer_limit.h"
#include "remote/osc_message.h"
#include "remote/osc_socket.h"
#include "remote/remote_target.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace veskar::remote {

// Remote control over OSC: the socket, the subscribers, and each message
// checked and carried out on its device's target, or answered with the
// reason it was not. Feedback of the first device goes out on the addresses
// without a name, as a panel of one device sends it, and under its name too
// when it has one; another device's only under its name.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint16_t DefaultPort = 9024;
    static constexpr const char* ThisComputer = "127.0.0.1";
    static constexpr const char* AllNetworks = "0.0.0.0";
    // A subscriber past this many is refused: each one costs a datagram per change.
    static constexpr std::size_t SubscriberLimit = 16;
    // A subscription not renewed within this time lapses.
    static constexpr std::chrono::milliseconds SubscriptionLapse{10000};
    // The state a new subscriber hears goes out in steps this big, so its
    // socket's buffer keeps up.
    static constexpr int StateStep = 48;

    // One device without a name.
    explicit RemoteControl(RemoteTarget& target, QObject* parent = nullptr);
    explicit RemoteControl(RemoteDevices& devices, QObject* parent = nullptr);
    ~RemoteControl() override;

    // Empty when listening, else why not. A running server is stopped first.
    std::string start(const std::string& address, std::uint16_t port);
    void stop();
    bool listening() const { return m_socket.isOpen(); }
    std::uint16_t port() const { return m_socket.port(); }
    const std::string& address() const { return m_address; }
    std::vector<Endpoint> subscribers() const;
    // Tests shorten the lapse.
    void setSubscriptionLapse(std::chrono::milliseconds lapse) { m_lapse = lapse; }

    // One datagram from a controller: the socket's road, which the fuzzer
    // and the benchmark take as well.
    void handleDatagram(const char* data, std::size_t size, const Endpoint& from);

    // Feedback to every subscriber, of the device of that name (empty: the first).
    void tellChange(const MatrixSetting& before, const MatrixSetting& after,
                    const std::string& device = {});
    // Only a change is told; a new subscriber hears the state at once.
    void tellConnected(bool connected, const std::string& device = {});
    void tellScene(const std::string& name);
    // The scene list's selection moved.
    void tellSelected(const std::string& name);

private:
    struct Subscriber {
        Endpoint to;
        std::chrono::steady_clock::time_point until;
        Endpoint by; // where the subscribe came from, when it named another port
    };

    void wire();
    void subscribe(const Endpoint& from, const RemoteCommand& command, const std::string& address);
    void unsubscribe(const Endpoint& to, const std::string& why);
    bool isSubscriber(const Endpoint& to) const;
    // Where a subscriber sending from `from` hears its feedback, if anywhere.
    std::optional<Endpoint> feedbackFor(const Endpoint& from) const;
    void dropLapsed();
    void sendState(const Endpoint& to);
    void appendState(std::vector<OscMessage>& state, RemoteTarget& target,
                     const std::string& device);
    // The device as feedback and echoes know it: empty for the first, else
    // its name as the panel spells it.
    std::string deviceKey(const std::string& device) const;
    // The names its feedback goes under: empty for the addresses without one.
    std::vector<std::string> feedbackNames(const std::string& key) const;
    void send(const Endpoint& to, const OscMessage& message);
    void sendBytes(const Endpoint& to, const std::vector<char>& bytes);
    void enqueue(const Endpoint& to, const std::vector<char>& bytes);
    void drainQueue();
    void broadcast(const OscMessage& message);
    void refuse(const Endpoint& to, const std::string& address, const std::string& why);
    bool mayAnswer(const Endpoint& to);
    // Whether `to` may be sent to at all: on loopback only to this computer.
    bool reachable(const Endpoint& to) const;
    void tellCounted();
    // Feedback of `item` (a crosspoint index, or past them a gain selector)
    // just went to `to`.
    void told(const Endpoint& to, const std::string& key, int item, std::int64_t now);
    // What comes back within a second of being told is an echo, as another
    // panel sends it: answering it would make the two trade it for ever.
    bool isEcho(const Endpoint& from, const std::string& key, int item, std::int64_t now) const;
    RemoteTarget& target() const { return m_devices->first(); }

    std::unique_ptr<RemoteDevices> m_one; // when given one target
    RemoteDevices* m_devices;
    OscSocket m_socket;
    std::string m_address;
    std::vector<Subscriber> m_subscribers;
    std::map<std::string, bool> m_toldConnected; // by device key
    std::chrono::milliseconds m_lapse = SubscriptionLapse;
    AnswerLimit m_limit;
    QTimer m_countTimer;
    QTimer m_lapseTimer;
    // What waits to be sent, in order: a new subscriber's state, and what
    // came after it.
    std::deque<std::pair<Endpoint, std::vector<char>>> m_queue;
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> m_queued; // per endpoint
    QTimer m_queueTimer;
    // When each subscriber was last told each item of each device.
    std::map<std::tuple<std::uint32_t, std::uint16_t, std::string, int>, std::int64_t> m_told;
};

} // namespace veskar::remote
