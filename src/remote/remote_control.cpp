/*
 * Runs OSC remote control. It receives datagrams from OscSocket, checks them into commands,
 * performs them on a device found through RemoteDevices, and answers with error replies and
 * feedback. Subscribers lapse unless they renew, get the whole state when they subscribe, and
 * receive broadcasts of each change. Output to an endpoint goes straight out until something is
 * waiting for it; after that it joins the endpoint's Outbox, which a 20 ms timer drains a step at
 * a time so order is kept. Per-sender limits cap refusal replies and subscription log lines, and
 * tellCounted reports what they held back. Deferred answers carry m_session, so any that arrive
 * after stop are dropped.
 */
#include "remote/remote_control.h"

#include "protocol/control_id.h"
#include "protocol/device_name.h"
#include "remote/feedback.h"
#include "remote/osc_codec.h"
#include "remote/osc_dispatch.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <map>

namespace veskar::remote {

namespace {

// A steady clock, so lapses and intervals are not moved by changes to the wall clock.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An endpoint as a pair, so it can serve as a map key.
std::pair<std::uint32_t, std::uint16_t> key(const Endpoint& at) {
    return {at.address, at.port};
}

bool isLoopback(const Endpoint& at) {
    return (at.address >> 24) == 127;
}

// Adapts a single target: named always returns null, so every "/veskar24/NAME/..." command is
// refused as unknown device, and the empty names list keeps feedback on the addresses without a
// name.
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

// The count timer fires once, 1 s after it is started, while the lapse timer repeats and is
// started by subscribe.
void RemoteControl::wire() {
    m_now = steadyMs;
    m_socket.onDatagram = [this](const char* data, std::size_t size, const Endpoint& from) {
        handleDatagram(data, size, from);
    };
    // Only a refusal at a subscriber's endpoint ends a subscription; refusals for other endpoints
    // are ignored.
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

// stop runs first, so nothing from an earlier session carries over. m_address is set only on
// success, and reachable and subscribe compare it with ThisComputer.
std::string RemoteControl::start(const std::string& address, std::uint16_t port) {
    stop();
    std::string why = m_socket.open(address, port);
    if (why.empty())
        m_address = address;
    return why;
}

// tellCounted runs first, so the counts held back during the ending session are reported before
// the limits are cleared. ++m_session turns stale every answer still pending from commands already
// performed.
void RemoteControl::stop() {
    tellCounted();
    m_socket.close();
    ++m_session;
    m_subscribers.clear();
    m_outboxes.clear();
    m_stateTold.clear();
    m_queueTimer.stop();
    m_lapseTimer.stop();
    m_limit.clear();
    m_subscriptionLines.clear();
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
        // decoded.address may be empty when no address could be read.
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
    // A button release gets neither an action nor an answer.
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
        // An unsubscribe from an endpoint that is not subscribed is ignored silently; `from` is
        // passed so the log line is limited per sender.
        if (isSubscriber(to))
            unsubscribe(to, {}, from);
        return;
    }
    // A panel of several devices plays a scene across them, whatever its
    // first device does: its state is no reason to refuse the others.
    if (command.kind == Kind::SceneGo || command.kind == Kind::SceneRecall) {
        // playScene answers in three ways. nullopt means it did not take the scene across devices,
        // and the single-device path below handles it. An empty string means it was accepted, and
        // a reason means it was refused.
        const std::optional<std::string> across =
            m_devices->playScene(command, from.text(), sceneAnswer(from, message.address));
        if (across) {
            if (!across->empty())
                refuse(from, message.address, *across);
            return;
        }
    }
    // A command without a device name acts on the first device.
    RemoteTarget* const device =
        command.device.empty() ? &target() : m_devices->named(command.device);
    if (!device) {
        refuse(from, message.address, reason::UnknownDevice);
        return;
    }
    // Taken before perform, so it describes the device as the command found it.
    const bool held =
        (command.kind == Kind::Route || command.kind == Kind::Gain) && device->holds(command);
    const std::string why =
        perform(*device, command, from.text(), laterAnswer(from, message.address));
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
    const std::int64_t at = now();
    const std::optional<Endpoint> listener = held ? feedbackFor(from) : std::nullopt;
    const std::string key = deviceKey(command.device);
    // Feedback is sent only when three things hold: a subscriber listens for this sender, the same
    // item was not told to that listener in the last second, and the limit allows it.
    if (listener && !isEcho(*listener, key, item, at) && m_limit.allow(from, at, false)) {
        const std::optional<MatrixSetting> now = device->state();
        if (now) {
            // A copy of the state with only this item changed, the crosspoint flipped or the gain
            // set to -1, so changeFeedback between the copy and the real state yields exactly this
            // item's message.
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
            // Recorded so that a repeat of the same request within a second counts as an echo.
            told(*listener, key, item, at);
        }
    }
    // The new selection is broadcast to subscribers and also sent straight to the sender when it
    // is not one, so it learns the selection either way.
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
    // Lapsed subscribers are dropped first, so they do not count toward SubscriberLimit and a
    // lapsed endpoint comes back as a new subscriber with the full state.
    dropLapsed();
    const std::int64_t until = now() + m_lapse.count();
    const auto known = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                                    [&](const Subscriber& s) { return s.to == to; });
    if (known != m_subscribers.end()) {
        // Renewed: it knows the state; the answer tells it the panel is there.
        known->until = until;
        // An empty endpoint when the feedback goes back to the sender; otherwise the sender is
        // kept for feedbackFor.
        known->by = to == from ? Endpoint{} : from;
        // A renewal gets only the connected message, not the whole state again.
        send(to, connectedFeedback(target().acceptsChanges()));
        return;
    }
    if (m_subscribers.size() >= SubscriberLimit) {
        refuse(from, address, reason::TooManySubscribers);
        return;
    }
    m_subscribers.push_back({to, until, to == from ? Endpoint{} : from});
    if (mayLogSubscription(from))
        target().subscribed(to.text(), true);
    // The check runs at a quarter of the lapse, between 10 and 1000 ms. For example, a 2 s lapse
    // is checked every 500 ms, and a 10 s lapse every 1000 ms.
    if (QCoreApplication::instance() && listening() && !m_lapseTimer.isActive())
        m_lapseTimer.start(std::clamp<int>(static_cast<int>(m_lapse.count() / 4), 10, 1000));
    tellState(to, from);
}

// An empty `why` means the endpoint asked to leave; otherwise the subscription ended for that
// reason. A `by` with port 0 means no separate sender, so the log limit is keyed on `to`.
void RemoteControl::unsubscribe(const Endpoint& to, const std::string& why, const Endpoint& by) {
    std::erase_if(m_subscribers, [&](const Subscriber& s) { return s.to == to; });
    // Its own waiting messages and items told only: nothing of the others
    // is looked at, however many there are.
    m_outboxes.erase(key(to));
    m_told.erase(key(to));
    if (mayLogSubscription(by.port == 0 ? to : by)) {
        if (why.empty())
            target().subscribed(to.text(), false);
        else
            target().subscriptionEnded(to.text(), why);
    }
    if (m_subscribers.empty())
        m_lapseTimer.stop();
}

// Lapsed endpoints are collected first, because unsubscribe erases from m_subscribers.
void RemoteControl::dropLapsed() {
    const std::int64_t at = now();
    std::vector<Endpoint> lapsed;
    for (const Subscriber& s : m_subscribers)
        if (s.until <= at)
            lapsed.push_back(s.to);
    for (const Endpoint& to : lapsed)
        unsubscribe(to, "lapsed");
}

// Returns empty for no name and for the first device's name, since the first device's feedback
// goes on the addresses without a name. A known name is returned as the list spells it, and an
// unknown one as it was given.
std::string RemoteControl::deviceKey(const std::string& device) const {
    const std::vector<std::string> names = m_devices->names();
    const auto at = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return sameDeviceName(name, device);
    });
    if (device.empty() || at == names.begin())
        return {};
    return at == names.end() ? device : *at;
}

// A named device is told under its own name. The first device is told under no name, and also
// under its own name when it has one.
std::vector<std::string> RemoteControl::feedbackNames(const std::string& key) const {
    if (!key.empty())
        return {key};
    const std::vector<std::string> names = m_devices->names();
    if (names.empty() || names.front().empty())
        return {std::string()};
    return {std::string(), names.front()};
}

// `nothing` holds every gain at -1, so every current gain differs from it and changeFeedback
// reports each one.
void RemoteControl::appendState(std::vector<OscMessage>& state, RemoteTarget& device,
                                const std::string& key) {
    const std::optional<MatrixSetting> now = device.state();
    MatrixSetting nothing;
    nothing.gains.fill(-1); // every gain is told
    // Once per device: the first's on the addresses without a name, as a
    // controller made for one device reads them, and not again under its name.
    state.push_back(connectedFeedback(device.acceptsChanges(), key));
    if (now)
        for (OscMessage& m : changeFeedback(nothing, *now, key))
            state.push_back(std::move(m));
}

// For example, if the state was last told at time t and the endpoint subscribes again before t +
// StateInterval, nothing is sent now; the outbox is marked so the state as it stands at t +
// StateInterval is told then.
void RemoteControl::tellState(const Endpoint& to, const Endpoint& by) {
    const std::int64_t at = now();
    // When `to` or the sender that subscribed it was last given it: a
    // sender subscribing again for another port of its own is still itself.
    std::optional<std::int64_t> last;
    for (const Endpoint& e : {to, by})
        if (const auto told = m_stateTold.find(key(e)); told != m_stateTold.end())
            last = std::max(last.value_or(told->second), told->second);
    if (last && at - *last < StateInterval.count()) {
        // Subscribing again and again must not queue the state again and
        // again: once the interval has passed, it is told as it is then.
        if (!QCoreApplication::instance() || !listening())
            return;
        Outbox& box = m_outboxes[key(to)];
        box.to = to;
        box.by = by;
        box.stateDue = *last + StateInterval.count();
        drainSoon();
        return;
    }
    sendState(to, by);
}

// The first device is told on the addresses without a name. The devices from names[1] on are told
// under their names, and the selected scene comes last.
void RemoteControl::sendState(const Endpoint& to, const Endpoint& by) {
    if (!reachable(to))
        return;
    std::vector<OscMessage> state;
    appendState(state, target(), {});
    const std::vector<std::string> names = m_devices->names();
    for (std::size_t n = 1; n < names.size(); ++n)
        if (RemoteTarget* device = m_devices->named(names[n]))
            appendState(state, *device, names[n]);
    if (const std::string selected = target().selectedScene(); !selected.empty())
        state.push_back(selectedFeedback(selected));
    const std::int64_t at = now();
    // When the map reaches the threshold, entries older than the interval are dropped and the
    // threshold becomes twice what remains, at least 64. For example, 10 left gives 64 and 50 left
    // gives 100, so pruning stays rare.
    if (m_stateTold.size() >= m_stateToldPrune) {
        std::erase_if(m_stateTold, [&](const auto& entry) {
            return at - entry.second >= StateInterval.count();
        });
        m_stateToldPrune = std::max<std::size_t>(64, 2 * m_stateTold.size());
    }
    // Both endpoints are stamped, so a sender that subscribes another of its own ports is held to
    // the interval as well.
    m_stateTold[key(to)] = at;
    m_stateTold[key(by)] = at;
    ++m_counts.states;
    // A whole routing at once would overflow a controller's socket: the
    // first step now, the rest a step at a time.
    const auto box = m_outboxes.find(key(to));
    // If anything already waits for the endpoint, every message is queued behind it to keep the
    // order.
    const bool waiting = box != m_outboxes.end() && !box->second.waiting.empty();
    for (std::size_t n = 0; n < state.size(); ++n) {
        if (n < static_cast<std::size_t>(StateStep) && !waiting) {
            ++m_counts.sent;
            m_socket.sendTo(to, encodeOsc(state[n]));
        } else {
            enqueue(to, encodeOsc(state[n]));
        }
    }
}

// Replies beyond the sender's limit are dropped; the limit counts them for tellCounted.
void RemoteControl::refuse(const Endpoint& to, const std::string& address, const std::string& why) {
    if (!mayAnswer(to))
        return;
    target().refused(to.text(), address, why);
    send(to, errorReply(address, why));
}

// The answer is dropped when this object is gone (QPointer is null), when the session has changed
// since, or when `why` is empty, which means success.
LaterAnswer RemoteControl::laterAnswer(const Endpoint& to, const std::string& address) {
    const QPointer<RemoteControl> self(this);
    const std::uint64_t session = m_session;
    return [self, session, to, address](const std::string& why) {
        if (self && self->m_session == session && !why.empty())
            self->refuse(to, address, why);
    };
}

SceneAnswer RemoteControl::sceneAnswer(const Endpoint& to, const std::string& address) {
    const QPointer<RemoteControl> self(this);
    const std::uint64_t session = m_session;
    return
        [self, session, to, address](const std::vector<SceneMiss>& missed, const std::string& why) {
            if (self && self->m_session == session)
                self->answerScene(to, address, missed, why);
        };
}

void RemoteControl::answerScene(const Endpoint& to, const std::string& address,
                                const std::vector<SceneMiss>& missed, const std::string& why) {
    if ((missed.empty() && why.empty()) || !mayAnswer(to))
        return;
    for (const SceneMiss& miss : missed) {
        // "/veskar24/scene/go" of device Stage: "/veskar24/Stage/scene/go".
        std::string named = address;
        // For example "/veskar24/scene/go" for device Stage becomes "/veskar24/Stage/scene/go".
        if (named.starts_with(AddressPrefix))
            named.insert(AddressPrefix.size(), miss.device + '/');
        target().refused(to.text(), named, miss.why);
        send(to, errorReply(named, miss.why));
    }
    if (!why.empty()) {
        target().refused(to.text(), address, why);
        send(to, errorReply(address, why));
    }
}

// The first answer held back starts the one-second count timer, so the counts are reported shortly
// afterwards.
bool RemoteControl::mayAnswer(const Endpoint& to) {
    if (m_limit.allow(to, now()))
        return true;
    if (QCoreApplication::instance() && !m_countTimer.isActive())
        m_countTimer.start();
    return false;
}

bool RemoteControl::mayLogSubscription(const Endpoint& from) {
    if (m_subscriptionLines.allow(from, now()))
        return true;
    if (QCoreApplication::instance() && !m_countTimer.isActive())
        m_countTimer.start();
    return false;
}

// takeCounted empties the counts; an endpoint with port 0 is reported as "others".
void RemoteControl::tellCounted() {
    m_countTimer.stop();
    const auto sender = [](const Endpoint& from) {
        return from.port == 0 ? std::string("others") : from.text();
    };
    for (const auto& [from, count] : m_limit.takeCounted())
        target().refusalsCounted(sender(from), count);
    for (const auto& [from, count] : m_subscriptionLines.takeCounted())
        target().subscriptionsCounted(sender(from), count);
}

// When listening on this computer only, endpoints elsewhere are never sent to.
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
    const auto box = m_outboxes.find(key(to));
    if (box != m_outboxes.end() && !box->second.waiting.empty()) {
        enqueue(to, bytes);
        return;
    }
    ++m_counts.sent;
    m_socket.sendTo(to, bytes);
}

// Without an event loop, or when the socket is not listening, the bytes are dropped rather than
// queued with nothing to drain them.
void RemoteControl::enqueue(const Endpoint& to, std::vector<char> bytes) {
    // Nothing would drain it without an event loop.
    if (!QCoreApplication::instance() || !listening())
        return;
    Outbox& box = m_outboxes[key(to)];
    box.to = to;
    box.waiting.push_back(std::move(bytes));
    ++m_counts.queued;
    drainSoon();
}

void RemoteControl::drainSoon() {
    if (!m_queueTimer.isActive())
        m_queueTimer.start();
}

// On each tick, an outbox whose state is due gets sendState; any other outbox sends up to
// StateStep waiting datagrams. An outbox with nothing waiting and no state due is erased, and the
// timer stops once no outboxes remain.
void RemoteControl::drainQueue() {
    const std::int64_t at = now();
    for (auto box = m_outboxes.begin(); box != m_outboxes.end();) {
        Outbox& out = box->second;
        if (out.stateDue && at >= *out.stateDue) {
            out.stateDue.reset();
            // Its first step goes now; the rest from the next turn on.
            if (isSubscriber(out.to))
                sendState(out.to, out.by);
        } else {
            for (int n = 0; n < StateStep && !out.waiting.empty(); ++n) {
                ++m_counts.sent;
                m_socket.sendTo(out.to, out.waiting.front());
                out.waiting.pop_front();
            }
        }
        if (out.waiting.empty() && !out.stateDue)
            box = m_outboxes.erase(box);
        else
            ++box;
    }
    if (m_outboxes.empty())
        m_queueTimer.stop();
}

void RemoteControl::broadcast(const OscMessage& message) {
    if (m_subscribers.empty())
        return;
    const std::vector<char> bytes = encodeOsc(message);
    for (const Subscriber& s : m_subscribers)
        sendBytes(s.to, bytes);
}

// Every item that differs is marked as told to every subscriber, so a request for the same value
// within a second gets no extra feedback.
void RemoteControl::tellChange(const MatrixSetting& before, const MatrixSetting& after,
                               const std::string& device) {
    if (m_subscribers.empty())
        return;
    const std::string key = deviceKey(device);
    for (const std::string& name : feedbackNames(key))
        for (const OscMessage& message : changeFeedback(before, after, name))
            broadcast(message);
    const std::int64_t at = now();
    for (int item = 0; item < ControlId::ItemCount; ++item) {
        const ControlId control = *ControlId::fromItem(item);
        if (valueIn(before, control) != valueIn(after, control))
            for (const Subscriber& s : m_subscribers)
                told(s.to, key, item, at);
    }
}

void RemoteControl::told(const Endpoint& to, const std::string& device, int item, std::int64_t at) {
    m_told[key(to)][{device, item}] = at;
}

// A one-second window. For example, an item told at 5000 ms makes a request at 5800 ms an echo,
// but not one at 6000 ms.
bool RemoteControl::isEcho(const Endpoint& from, const std::string& device, int item,
                           std::int64_t at) const {
    const auto mine = m_told.find(key(from));
    if (mine == m_told.end())
        return false;
    const auto told = mine->second.find({device, item});
    return told != mine->second.end() && at - told->second < 1000;
}

// Sent only when the value for this device changes; stop clears what was told, so the next session
// tells it afresh.
void RemoteControl::tellConnected(bool connected, const std::string& device) {
    // Told on every arrival: while nothing listens there is no one to tell,
    // and what was told is forgotten when it stops.
    if (!listening())
        return;
    const std::string key = deviceKey(device);
    const auto told = m_toldConnected.find(key);
    if (told != m_toldConnected.end() && told->second == connected)
        return;
    m_toldConnected[key] = connected;
    for (const std::string& name : feedbackNames(key))
        broadcast(connectedFeedback(connected, name));
}

void RemoteControl::tellScene(const std::string& name, const std::string& device) {
    broadcast(sceneFeedback(name, device));
}

void RemoteControl::tellSelected(const std::string& name) {
    broadcast(selectedFeedback(name));
}

} // namespace veskar::remote
