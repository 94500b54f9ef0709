#include "remote/remote_control.h"

#include "protocol/control_id.h"
#include "protocol/device_name.h"
#include "remote/feedback.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace veskar::remote {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

std::pair<std::uint32_t, std::uint16_t> key(const Endpoint& at) {
    return {at.address, at.port};
}

bool isLoopback(const Endpoint& at) {
    return (at.address >> 24) == 127;
}

class OneDevice : public RemoteDevices {
public:
    explicit OneDevice(RemoteTarget& target) : m_target(target) {}
    RemoteTarget& first() override { return m_target; }
    RemoteTarget* named(const std::string&) override { return nullptr; }
    std::vector<std::string> names() const override { return {}; }

private:
    RemoteTarget& m_target;
};

} // namespace

RemoteControl::RemoteControl(RemoteTarget& target, QObject* parent)
    : QObject(parent), m_one(std::make_unique<OneDevice>(target)), m_devices(m_one.get()) {
    wire();
}

RemoteControl::RemoteControl(RemoteDevices& devices, QObject* parent)
    : QObject(parent), m_devices(&devices) {
    wire();
}

RemoteControl::~RemoteControl() = default;

void RemoteControl::wire() {
    m_socket.onDatagram = [this](const char* data, std::size_t size, const Endpoint& from) {
        handleDatagram(data, size, from);
    };
    m_socket.onRefused = [this](const Endpoint& to) {
        if (isSubscriber(to))
            unsubscribe(to, "refused");
    };
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(1000);
    connect(&m_countTimer, &QTimer::timeout, this, &RemoteControl::tellCounted);
    connect(&m_lapseTimer, &QTimer::timeout, this, &RemoteControl::dropLapsed);
    m_queueTimer.setInterval(20);
    connect(&m_queueTimer, &QTimer::timeout, this, &RemoteControl::drainQueue);
}

std::string RemoteControl::start(const std::string& address, std::uint16_t port) {
    stop();
    std::string why = m_socket.open(address, port);
    if (why.empty())
        m_address = address;
    return why;
}

void RemoteControl::stop() {
    tellCounted();
    m_socket.close();
    m_subscribers.clear();
    m_queue.clear();
    m_queued.clear();
    m_queueTimer.stop();
    m_lapseTimer.stop();
    m_limit.clear();
    m_told.clear();
    m_address.clear();
    m_toldConnected.clear();
}

std::vector<Endpoint> RemoteControl::subscribers() const {
    std::vector<Endpoint> out;
    for (const Subscriber& s : m_subscribers)
        out.push_back(s.to);
    return out;
}

bool RemoteControl::isSubscriber(const Endpoint& to) const {
    return std::any_of(m_subscribers.begin(), m_subscribers.end(),
                       [&](const Subscriber& s) { return s.to == to; });
}

std::optional<Endpoint> RemoteControl::feedbackFor(const Endpoint& from) const {
    if (isSubscriber(from))
        return from;
    const auto by = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                                 [&](const Subscriber& s) { return s.by == from; });
    if (by == m_subscribers.end())
        return std::nullopt;
    return by->to;
}

void RemoteControl::handleDatagram(const char* data, std::size_t size, const Endpoint& from) {
    // What this socket sent coming back (a forged sender) would answer itself.
    if (m_socket.isOwn(from))
        return;
    const Decoded decoded = decodeOsc(data, size);
    // A reply is never answered: two programs would answer each other for ever.
    if (isReplyAddress(decoded.address))
        return;
    if (!decoded.message) {
        refuse(from, decoded.address, reason::Malformed);
        return;
    }
    const OscMessage& message = *decoded.message;
    const Checked checked = checkMessage(message);
    if (const auto* why = std::get_if<std::string>(&checked)) {
        refuse(from, message.address, *why);
        return;
    }
    const RemoteCommand& command = std::get<RemoteCommand>(checked);
    using Kind = RemoteCommand::Kind;
    if (command.kind == Kind::Released)
        return;
    if (command.kind == Kind::Subscribe) {
        subscribe(from, command, message.address);
        return;
    }
    if (command.kind == Kind::Unsubscribe) {
        Endpoint to = from;
        if (command.replyPort)
            to.port = static_cast<std::uint16_t>(command.replyPort);
        if (isSubscriber(to))
            unsubscribe(to, {});
        return;
    }
    RemoteTarget* const device =
        command.device.empty() ? &target() : m_devices->named(command.device);
    if (!device) {
        refuse(from, message.address, reason::UnknownDevice);
        return;
    }
    const bool held =
        (command.kind == Kind::Route || command.kind == Kind::Gain) && device->holds(command);
    const std::string why = perform(*device, command, from.text());
    if (!why.empty()) {
        refuse(from, message.address, why);
        return;
    }
    // A route or gain already set is answered with its feedback, so a
    // controller that lost step learns the value. Only a subscriber listens
    // for it, and the limit keeps two programs from trading it for long.
    const int item = (command.kind == Kind::Route
                          ? ControlId::crosspoint(crosspointIndex(command.input, command.output))
                          : ControlId::gain(command.gainSelector))
                         .item();
    const std::int64_t at = nowMs();
    const std::optional<Endpoint> listener = held ? feedbackFor(from) : std::nullopt;
    const std::string key = deviceKey(command.device);
    if (listener && !isEcho(*listener, key, item, at) && m_limit.allow(from, at, false)) {
        const std::optional<MatrixSetting> now = device->state();
        if (now) {
            MatrixSetting other = *now;
            if (command.kind == Kind::Route) {
                auto& on = other.crosspoints[static_cast<std::size_t>(item)];
                on = on ? 0 : 1;
            } else {
                other.gains[static_cast<std::size_t>(command.gainSelector)] = -1;
            }
            for (const std::string& name : feedbackNames(key))
                for (const OscMessage& m : changeFeedback(other, *now, name))
                    send(*listener, m);
            told(*listener, key, item, at);
        }
    }
    if (command.kind == Kind::SceneNext || command.kind == Kind::ScenePrevious) {
        const std::string selected = target().selectedScene();
        tellSelected(selected);
        if (!isSubscriber(from))
            send(from, selectedFeedback(selected));
    }
}

void RemoteControl::subscribe(const Endpoint& from, const RemoteCommand& command,
                              const std::string& address) {
    // Listening on this computer only, only this computer hears the feedback.
    if (m_address == ThisComputer && !isLoopback(from)) {
        refuse(from, address, reason::NotThisComputer);
        return;
    }
    Endpoint to = from;
    if (command.replyPort)
        to.port = static_cast<std::uint16_t>(command.replyPort);
    dropLapsed();
    const auto until = Clock::now() + m_lapse;
    const auto known = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                                    [&](const Subscriber& s) { return s.to == to; });
    if (known != m_subscribers.end()) {
        // Renewed: it knows the state; the answer tells it the panel is there.
        known->until = until;
        known->by = to == from ? Endpoint{} : from;
        send(to, connectedFeedback(target().acceptsChanges()));
        return;
    }
    if (m_subscribers.size() >= SubscriberLimit) {
        refuse(from, address, reason::TooManySubscribers);
        return;
    }
    m_subscribers.push_back({to, until, to == from ? Endpoint{} : from});
    target().subscribed(to.text(), true);
    if (QCoreApplication::instance() && listening() && !m_lapseTimer.isActive())
        m_lapseTimer.start(std::clamp<int>(static_cast<int>(m_lapse.count() / 4), 10, 1000));
    sendState(to);
}

void RemoteControl::unsubscribe(const Endpoint& to, const std::string& why) {
    std::erase_if(m_subscribers, [&](const Subscriber& s) { return s.to == to; });
    std::erase_if(m_queue, [&](const auto& waiting) { return waiting.first == to; });
    m_queued.erase(key(to));
    std::erase_if(m_told, [&](const auto& entry) {
        return std::get<0>(entry.first) == to.address && std::get<1>(entry.first) == to.port;
    });
    if (why.empty())
        target().subscribed(to.text(), false);
    else
        target().subscriptionEnded(to.text(), why);
    if (m_subscribers.empty())
        m_lapseTimer.stop();
}

void RemoteControl::dropLapsed() {
    const auto now = Clock::now();
    std::vector<Endpoint> lapsed;
    for (const Subscriber& s : m_subscribers)
        if (s.until <= now)
            lapsed.push_back(s.to);
    for (const Endpoint& to : lapsed)
        unsubscribe(to, "lapsed");
}

std::string RemoteControl::deviceKey(const std::string& device) const {
    const std::vector<std::string> names = m_devices->names();
    const auto at = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return sameDeviceName(name, device);
    });
    if (device.empty() || at == names.begin())
        return {};
    return at == names.end() ? device : *at;
}

std::vector<std::string> RemoteControl::feedbackNames(const std::string& key) const {
    if (!key.empty())
        return {key};
    const std::vector<std::string> names = m_devices->names();
    if (names.empty() || names.front().empty())
        return {std::string()};
    return {std::string(), names.front()};
}

void RemoteControl::appendState(std::vector<OscMessage>& state, RemoteTarget& device,
                                const std::string& key) {
    const std::optional<MatrixSetting> now = device.state();
    MatrixSetting nothing;
    nothing.gains.fill(-1); // every gain is told
    for (const std::string& name : feedbackNames(key)) {
        state.push_back(connectedFeedback(device.acceptsChanges(), name));
        if (now)
            for (OscMessage& m : changeFeedback(nothing, *now, name))
                state.push_back(std::move(m));
    }
}

void RemoteControl::sendState(const Endpoint& to) {
    std::vector<OscMessage> state;
    appendState(state, target(), {});
    const std::vector<std::string> names = m_devices->names();
    for (std::size_t n = 1; n < names.size(); ++n)
        if (RemoteTarget* device = m_devices->named(names[n]))
            appendState(state, *device, names[n]);
    if (const std::string selected = target().selectedScene(); !selected.empty())
        state.push_back(selectedFeedback(selected));
    if (!reachable(to))
        return;
    // A whole routing at once would overflow a controller's socket: the
    // first step now, the rest a step at a time.
    for (std::size_t n = 0; n < state.size(); ++n) {
        if (n < static_cast<std::size_t>(StateStep) && !m_queued.contains(key(to)))
            m_socket.sendTo(to, encodeOsc(state[n]));
        else
            enqueue(to, encodeOsc(state[n]));
    }
}

void RemoteControl::refuse(const Endpoint& to, const std::string& address, const std::string& why) {
    if (!mayAnswer(to))
        return;
    target().refused(to.text(), address, why);
    send(to, errorReply(address, why));
}

bool RemoteControl::mayAnswer(const Endpoint& to) {
    if (m_limit.allow(to, nowMs()))
        return true;
    if (QCoreApplication::instance() && !m_countTimer.isActive())
        m_countTimer.start();
    return false;
}

void RemoteControl::tellCounted() {
    m_countTimer.stop();
    for (const auto& [from, count] : m_limit.takeCounted())
        target().refusalsCounted(from.port == 0 ? std::string("others") : from.text(), count);
}

bool RemoteControl::reachable(const Endpoint& to) const {
    return m_address != ThisComputer || isLoopback(to);
}

void RemoteControl::send(const Endpoint& to, const OscMessage& message) {
    sendBytes(to, encodeOsc(message));
}

void RemoteControl::sendBytes(const Endpoint& to, const std::vector<char>& bytes) {
    if (!reachable(to))
        return;
    // Behind what still waits for it, in order.
    if (m_queued.contains(key(to)))
        enqueue(to, bytes);
    else
        m_socket.sendTo(to, bytes);
}

void RemoteControl::enqueue(const Endpoint& to, const std::vector<char>& bytes) {
    // Nothing would drain it without an event loop.
    if (!QCoreApplication::instance() || !listening())
        return;
    m_queue.emplace_back(to, bytes);
    ++m_queued[key(to)];
    if (!m_queueTimer.isActive())
        m_queueTimer.start();
}

void RemoteControl::drainQueue() {
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> sent;
    std::deque<std::pair<Endpoint, std::vector<char>>> kept;
    for (auto& waiting : m_queue) {
        int& n = sent[key(waiting.first)];
        if (n < StateStep) {
            ++n;
            m_socket.sendTo(waiting.first, waiting.second);
            if (--m_queued[key(waiting.first)] == 0)
                m_queued.erase(key(waiting.first));
        } else {
            kept.push_back(std::move(waiting));
        }
    }
    m_queue = std::move(kept);
    if (m_queue.empty())
        m_queueTimer.stop();
}

void RemoteControl::broadcast(const OscMessage& message) {
    if (m_subscribers.empty())
        return;
    const std::vector<char> bytes = encodeOsc(message);
    for (const Subscriber& s : m_subscribers)
        sendBytes(s.to, bytes);
}

void RemoteControl::tellChange(const MatrixSetting& before, const MatrixSetting& after,
                               const std::string& device) {
    if (m_subscribers.empty())
        return;
    const std::string key = deviceKey(device);
    for (const std::string& name : feedbackNames(key))
        for (const OscMessage& message : changeFeedback(before, after, name))
            broadcast(message);
    const std::int64_t now = nowMs();
    for (int item = 0; item < ControlId::ItemCount; ++item) {
        const ControlId control = *ControlId::fromItem(item);
        if (valueIn(before, control) != valueIn(after, control))
            for (const Subscriber& s : m_subscribers)
                told(s.to, key, item, now);
    }
}

void RemoteControl::told(const Endpoint& to, const std::string& key, int item, std::int64_t now) {
    m_told[{to.address, to.port, key, item}] = now;
}

bool RemoteControl::isEcho(const Endpoint& from, const std::string& key, int item,
                           std::int64_t now) const {
    const auto at = m_told.find({from.address, from.port, key, item});
    return at != m_told.end() && now - at->second < 1000;
}

void RemoteControl::tellConnected(bool connected, const std::string& device) {
    const std::string key = deviceKey(device);
    const auto told = m_toldConnected.find(key);
    if (told != m_toldConnected.end() && told->second == connected)
        return;
    m_toldConnected[key] = connected;
    for (const std::string& name : feedbackNames(key))
        broadcast(connectedFeedback(connected, name));
}

void RemoteControl::tellScene(const std::string& name) {
    broadcast(sceneFeedback(name));
}

void RemoteControl::tellSelected(const std::string& name) {
    broadcast(selectedFeedback(name));
}

} // namespace veskar::remote
