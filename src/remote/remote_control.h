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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    // A subscriber is given the whole state once in this time at most: one
    // that unsubscribes and subscribes again sooner hears it when it ends.
    static constexpr std::chrono::milliseconds StateInterval{1000};

    // What remote control has sent since it was made, so a test or the
    // benchmark can weigh the work a flood costs.
    struct Counts {
        std::uint64_t sent = 0;   // datagrams handed to the socket
        std::uint64_t queued = 0; // datagrams that waited for their turn first
        std::uint64_t states = 0; // whole states told to a subscriber
    };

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
    // Whether a change told now would reach anyone.
    bool hasSubscribers() const { return !m_subscribers.empty(); }
    // Tests shorten the lapse.
    void setSubscriptionLapse(std::chrono::milliseconds lapse) { m_lapse = lapse; }
    // Tests give the clock: milliseconds on a steady clock.
    void setClock(std::function<std::int64_t()> nowMs) { m_now = std::move(nowMs); }
    const Counts& counts() const { return m_counts; }

    // One datagram from a controller: the socket's road, which the fuzzer
    // and the benchmark take as well.
    void handleDatagram(const char* data, std::size_t size, const Endpoint& from);

    // Feedback to every subscriber, of the device of that name (empty: the first).
    void tellChange(const MatrixSetting& before, const MatrixSetting& after,
                    const std::string& device = {});
    // Only a change is told; a new subscriber hears the state at once.
    void tellConnected(bool connected, const std::string& device = {});
    // A scene recalled: with a device's name, that device's part of a scene
    // played across devices (/veskar24/NAME/scene).
    void tellScene(const std::string& name, const std::string& device = {});
    // The scene list's selection moved.
    void tellSelected(const std::string& name);

private:
    using Key = std::pair<std::uint32_t, std::uint16_t>;
    struct Subscriber {
        Endpoint to;
        std::int64_t until = 0;
        Endpoint by; // where the subscribe came from, when it named another port
    };
    // What waits to be sent to one endpoint, in order: a subscriber's state
    // and what came after it; and when its whole state is owed next.
    struct Outbox {
        Endpoint to;
        std::deque<std::vector<char>> waiting;
        std::optional<std::int64_t> stateDue;
        Endpoint by; // who subscribed it, when its state is due
    };

    void wire();
    void subscribe(const Endpoint& from, const RemoteCommand& command, const std::string& address);
    // Its line counts against `by`, the sender that asked, else `to`.
    void unsubscribe(const Endpoint& to, const std::string& why, const Endpoint& by = {});
    bool isSubscriber(const Endpoint& to) const;
    // Where a subscriber sending from `from` hears its feedback, if anywhere.
    std::optional<Endpoint> feedbackFor(const Endpoint& from) const;
    void dropLapsed();
    // The whole state now, or once StateInterval has passed since `to`, or
    // the sender `by` that subscribed it, was last given it.
    void tellState(const Endpoint& to, const Endpoint& by);
    void sendState(const Endpoint& to, const Endpoint& by);
    // One device's state, once: the first device's on the addresses without
    // a name, any other's under its name.
    void appendState(std::vector<OscMessage>& state, RemoteTarget& target,
                     const std::string& device);
    // The device as feedback and echoes know it: empty for the first, else
    // its name as the panel spells it.
    std::string deviceKey(const std::string& device) const;
    // The names its feedback goes under: empty for the addresses without one.
    std::vector<std::string> feedbackNames(const std::string& key) const;
    void send(const Endpoint& to, const OscMessage& message);
    void sendBytes(const Endpoint& to, const std::vector<char>& bytes);
    void enqueue(const Endpoint& to, std::vector<char> bytes);
    void drainQueue();
    void drainSoon();
    void broadcast(const OscMessage& message);
    void refuse(const Endpoint& to, const std::string& address, const std::string& why);
    // Refuses later, if remote control still runs as it did when asked.
    LaterAnswer laterAnswer(const Endpoint& to, const std::string& address);
    // The same for a scene played across devices.
    SceneAnswer sceneAnswer(const Endpoint& to, const std::string& address);
    // Each device missed is refused under its name (/veskar24/NAME/scene/go),
    // then the scene itself when `why` says it reached none; one answer to
    // one message, under the sender's limit once.
    void answerScene(const Endpoint& to, const std::string& address,
                     const std::vector<SceneMiss>& missed, const std::string& why);
    bool mayAnswer(const Endpoint& to);
    // Whether a subscription's line may go to the log now: as refusals,
    // a few a second for each sender; the rest are counted.
    bool mayLogSubscription(const Endpoint& from);
    // Whether `to` may be sent to at all: on loopback only to this computer.
    bool reachable(const Endpoint& to) const;
    void tellCounted();
    // Feedback of `item` (a crosspoint index, or past them a gain selector)
    // just went to `to`.
    void told(const Endpoint& to, const std::string& device, int item, std::int64_t at);
    // What comes back within a second of being told is an echo, as another
    // panel sends it: answering it would make the two trade it for ever.
    bool isEcho(const Endpoint& from, const std::string& device, int item, std::int64_t at) const;
    RemoteTarget& target() const { return m_devices->first(); }
    std::int64_t now() const { return m_now(); }

    std::unique_ptr<RemoteDevices> m_one; // when given one target
    RemoteDevices* m_devices;
    OscSocket m_socket;
    std::string m_address;
    std::vector<Subscriber> m_subscribers;
    std::map<std::string, bool> m_toldConnected; // by device key
    std::chrono::milliseconds m_lapse = SubscriptionLapse;
    std::function<std::int64_t()> m_now;
    // Counts up as remote control stops: a later answer of a command from
    // before then is not given.
    std::uint64_t m_session = 0;
    AnswerLimit m_limit;
    // Subscribing and unsubscribing as fast as a sender can must not fill
    // the log: its lines are limited as refusals are, on a count of their own.
    AnswerLimit m_subscriptionLines;
    QTimer m_countTimer;
    QTimer m_lapseTimer;
    // Each endpoint's own, so dropping one subscriber touches nothing else.
    std::map<Key, Outbox> m_outboxes;
    QTimer m_queueTimer;
    // When each endpoint was last given the whole state; past StateInterval
    // an entry is dropped as others are added.
    std::map<Key, std::int64_t> m_stateTold;
    std::size_t m_stateToldPrune = 64;
    // When each subscriber was last told each item of each device.
    std::map<Key, std::map<std::pair<std::string, int>, std::int64_t>> m_told;
    Counts m_counts;
};

} // namespace veskar::remote
